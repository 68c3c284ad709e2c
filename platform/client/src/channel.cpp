// The stand-in client's channel side: the channel's signals and current channel, its
// context menus, permission checker, management and message list.
#include <QAction>
#include <QLabel>
#include <QStringList>
#include <QWidgetAction>

#include "client/testing.h"
#include "gexfw/framewindow.h"
#include "gexfw/menu.h"

namespace client::testing {

namespace {

// "key=value" for each entry of a context map, by key.
QString mapText(const QVariantMap& map) {
    // QVariantMap iterates in key order, so entries set as b=2 then a=1 print "a=1,b=2". Values go
    // through toString(), so a type with no string form prints as empty.
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toString();
    return parts.join(QLatin1Char(','));
}

// "key=value" for each text of a settings bag, in the order written; "null" for no bag.
QString bagText(IPropBagWriter* bag) {
    // Only a SettingsBag can be read. Any other bag, or null, gives "null", while an empty
    // SettingsBag gives an empty string.
    QStringList texts;
    if (auto* settings = dynamic_cast<SettingsBag*>(bag)) {
        for (const auto& [key, value] : settings->entries)
            texts << QString::fromStdWString(key) + QLatin1Char('=') +
                         QString::fromStdWString(value);
    } else {
        texts << QStringLiteral("null");
    }
    return texts.join(QLatin1Char(','));
}

}  // namespace

comptr<IPropBagWrapper> PropBagList::record(uint32_t index) {
    // An index past the end gives an empty pointer rather than failing; with two records, index 2
    // returns empty.
    return index < records.size() ? comptr<IPropBagWrapper>(records[index].get())
                                  : comptr<IPropBagWrapper>();
}

comptr<IPropBagWrapper> ChannelInfo::currentChannel() {
    // Empty while no current channel is set.
    return current ? comptr<IPropBagWrapper>(current.get()) : comptr<IPropBagWrapper>();
}

namespace {

// Records "triggered(what)" on the window when the action is triggered; the action keeps
// the window counted while its menu lives.
void recordTriggers(QAction* action, QMenu* menu, ChannelWindow* window, const QString& what) {
    comptr<ChannelWindow> self(window);
    QObject::connect(action, &QAction::triggered, menu, [self, what] {
        self->calls.record(QStringLiteral("triggered(%1)").arg(what));
    });
}

void addEntries(QMenu* menu, const std::vector<MenuEntry>& entries, ChannelWindow* window) {
    // The kind is chosen in order: separator, widget when widgetName is set, sub-menu, plain
    // action. An entry with both a widget name and sub-entries becomes a widget, and its
    // sub-entries are not added.
    for (const MenuEntry& entry : entries) {
        QAction* action = nullptr;
        if (entry.separator) {
            action = menu->addSeparator();
        } else if (!entry.widgetName.isEmpty()) {
            auto* widgetAction = new QWidgetAction(menu);
            // The label is made without a parent; setDefaultWidget hands it to the widget action.
            auto* widget = new QLabel(entry.text);
            widget->setObjectName(entry.widgetName);
            widgetAction->setDefaultWidget(widget);
            menu->addAction(widgetAction);
            action = widgetAction;
        } else if (!entry.subMenu.empty()) {
            QMenu* sub = menu->addMenu(entry.text);
            // Sub-entries are built the same way, so their triggers are also recorded on the same
            // window.
            addEntries(sub, entry.subMenu, window);
            action = sub->menuAction();
        } else {
            action = menu->addAction(entry.text);
        }
        // The shared properties are applied to every kind, separators and sub-menu actions
        // included.
        action->setText(entry.text);
        action->setObjectName(entry.name);
        action->setVisible(entry.visible);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        // The trigger is logged under the entry's name, or its text when the name is empty. An
        // entry with text "Copy" and no name logs "triggered(Copy)".
        recordTriggers(action, menu, window, entry.name.isEmpty() ? entry.text : entry.name);
    }
}

// A new quick-reply frame kept at the end of `frames`, or none while frames are not made.
comptr<ILumoQuickReplyFrame> keptQuickReplyFrame(bool makes,
                                                 std::vector<comptr<QuickReplyFrame>>& frames) {
    if (!makes)
        return {};
    // The frame is kept in the vector, so it outlives the caller's pointer and tests can inspect
    // it.
    frames.push_back(make<QuickReplyFrame>());
    return comptr<ILumoQuickReplyFrame>(frames.back().get());
}

}  // namespace

GexMenu* ChannelWindow::createContextMenu(const QString& name, const QVariantMap& info) {
    // The plain menuActions come first, each named and logged by its own text, then the structured
    // menuEntries. The window keeps no pointer to the menu it returns.
    calls.record(QStringLiteral("menu(%1,%2)").arg(name, mapText(info)));
    auto* menu = new GexMenu;
    for (const QString& actionName : menuActions) {
        QAction* action = menu->addAction(actionName);
        action->setObjectName(actionName);
        recordTriggers(action, menu, this, actionName);
    }
    addEntries(menu, menuEntries, this);
    return menu;
}

// ---- The channel's sub-windows ----

GexFrameWindow* ChannelWindow::createSubWindow(int kind, const QVariantMap& params) {
    calls.record(QStringLiteral("createSubWindow(%1,%2)").arg(kind).arg(mapText(params)));
    // A kept sub-window is returned before subWindowKinds is checked, so a kind not listed there
    // still answers when one is kept. The call is recorded either way.
    if (auto kept = keptSubWindows.find(kind); kept != keptSubWindows.end())
        return kept->second.data();
    if (!subWindowKinds.count(kind))
        return nullptr;
    // Kind 7 gets a ShareWindow and every other listed kind a plain GexFrameWindow. Each is sized
    // to subWindowSize and tracked in subWindows so the destructor deletes it.
    GexFrameWindow* window = kind == 7 ? new ShareWindow : new GexFrameWindow;
    window->resize(subWindowSize);
    subWindows.append(window);
    return window;
}

void ChannelWindow::showSettingsPage(int kind, const QVariantMap& params) {
    calls.record(QStringLiteral("showSettingsPage(%1,%2)").arg(kind).arg(mapText(params)));
}

// The client's windows go with it.
ChannelWindow::~ChannelWindow() {
    // QPointer reads as null for a window already deleted elsewhere, and deleting null does
    // nothing.
    for (const QPointer<GexFrameWindow>& window : subWindows)
        delete window.data();
    delete search.data();
}

// ---- The frames and dialogs plug-ins open ----

QWidget* ChannelWindow::searchWidget() {
    // The widget is made on the first request and then reused. While offersSearchWidget is false
    // and none exists yet, null is returned.
    if (!search && offersSearchWidget)
        search = new SearchWidget;
    return search.data();
}

comptr<ILumoQuickReplyFrame> ChannelWindow::createChatQuickReplyFrame(int reserved) {
    calls.record(QStringLiteral("createChatQuickReplyFrame(%1)").arg(reserved));
    return keptQuickReplyFrame(makesQuickReplyFrames, chatFrames);
}

comptr<ILumoQuickReplyFrame> ChannelWindow::createPrivateChatQuickReplyFrame(int reserved) {
    calls.record(QStringLiteral("createPrivateChatQuickReplyFrame(%1)").arg(reserved));
    return keptQuickReplyFrame(makesQuickReplyFrames, privateFrames);
}

void ChannelWindow::showDialog(int kind, const QVariantMap& params) {
    calls.record(QStringLiteral("showDialog(%1,%2)").arg(kind).arg(mapText(params)));
    // The kind and params are kept as well as logged, so tests can inspect the maps themselves.
    dialogs.emplace_back(kind, params);
}

bool ChannelWindow::showValidateDialog(int kind, const QVariantMap& params,
                                       const QVariantMap& extra) {
    calls.record(
        QStringLiteral("validate(%1,%2;%3)").arg(kind).arg(mapText(params), mapText(extra)));
    // The answer is validateAnswer whatever the kind or maps.
    return validateAnswer;
}

void QuickReplyFrame::showAt(const QPoint& screenPos) {
    calls.record(QStringLiteral("showAt(%1,%2)").arg(screenPos.x()).arg(screenPos.y()));
}

void QuickReplyFrame::show(int reserved) {
    calls.record(QStringLiteral("show(%1)").arg(reserved));
}

void ChannelRulerChecker::setSubject(uint32_t channelId, uint64_t uid) {
    calls.record(QStringLiteral("subject(%1,%2)").arg(channelId).arg(uid));
    // The stored subject selects the subject answers that ask() looks up.
    m_channelId = channelId;
    m_uid = uid;
}

bool ChannelRulerChecker::ask(int slot) {
    calls.record(QStringLiteral("ask(%1)").arg(slot));
    // A subject answer wins. For example, after setSubject(5,100), ask(3) looks for {3,5,100}
    // first, then for answers[3]. A slot with neither answer gives false.
    auto subject = subjectAnswers.find({slot, m_channelId, m_uid});
    if (subject != subjectAnswers.end())
        return subject->second;
    auto any = answers.find(slot);
    return any != answers.end() && any->second;
}

bool ChannelRulerChecker::isLimitSeeAndAddFriend(uint32_t userCurSid, uint32_t topSid) {
    calls.record(QStringLiteral("limit(%1,%2)").arg(userCurSid).arg(topSid));
    // Only the general answer for this slot is used; both ids and any subject answer are ignored.
    auto it = answers.find(81);
    return it != answers.end() && it->second;
}

bool ChannelRulerChecker::askNamed(const char* question) {
    calls.record(QStringLiteral("ask(%1)").arg(QLatin1String(question)));
    // A question with no answer set gives false.
    auto it = namedAnswers.find(question);
    return it != namedAnswers.end() && it->second;
}

std::string ChannelRulerChecker::prepareCheck(const std::set<uint32_t>& items) {
    QStringList numbers;
    // std::set iterates in ascending order, so {9,2,5} gives "check:2,5,9" and an empty set gives
    // "check:".
    for (uint32_t item : items)
        numbers << QString::number(item);
    const QString list = numbers.join(QLatin1Char(','));
    calls.record(QStringLiteral("prepare({%1})").arg(list));
    return "check:" + list.toStdString();
}

void ChannelRulerChecker::asyncCheck(uint32_t subSid, uint64_t uid, uintptr_t cookie,
                                     const std::string& request) {
    calls.record(QStringLiteral("asyncCheck(%1,%2,%3)")
                     .arg(subSid)
                     .arg(uid)
                     .arg(QString::fromStdString(request)));
    // The cookie waits until deliverCheckResults runs.
    pendingChecks.push_back(cookie);
}

void ChannelRulerChecker::deliverCheckResults() {
    std::vector<uintptr_t> cookies;
    // Swapping first empties pendingChecks before any callback runs. Each cookie is delivered
    // once, and a check started from a callback waits for the next delivery.
    cookies.swap(pendingChecks);
    for (uintptr_t cookie : cookies)
        m_checkResult(cookie);
}

void ChannelManager::changeUserRole(uint64_t uid, uint32_t role, uint32_t sid) {
    calls.record(QStringLiteral("changeUserRole(%1,%2,%3)").arg(uid).arg(role).arg(sid));
}

void ChannelManager::makeUserAs(uint64_t uid, uint32_t role) {
    calls.record(QStringLiteral("makeUserAs(%1,%2)").arg(uid).arg(role));
}

void ChannelManager::setChannelStyle(uint32_t sid, int style) {
    calls.record(QStringLiteral("setChannelStyle(%1,%2)").arg(sid).arg(style));
}

void ChannelManager::createSubChannel(uint32_t parentId, IPropBagWriter* bag) {
    calls.record(QStringLiteral("createSubChannel(%1,%2)").arg(parentId).arg(bagText(bag)));
}

void ChannelManager::applySettings(uint32_t channelId, IPropBagWriter* bag) {
    calls.record(QStringLiteral("applySettings(%1,%2)").arg(channelId).arg(bagText(bag)));
}

void ChannelManager::setKeyboardSwitch(uint32_t sid, bool on) {
    calls.record(QStringLiteral("keyboardSwitch(%1,%2)").arg(sid).arg(on ? 1 : 0));
}

void ChannelManager::setKeyboardMode(uint32_t sid, int mode) {
    calls.record(QStringLiteral("keyboardMode(%1,%2)").arg(sid).arg(mode));
}

void ChannelManager::destroySubChannel(uint32_t subSid) {
    calls.record(QStringLiteral("destroySubChannel(%1)").arg(subSid));
}

QVariant ChannelMessageList::callByName(const char* method, const QVariantList& args) {
    // A null method name is logged as empty. A single echo-message argument logs its kind and
    // text, while any other arguments are only counted. The result is always answer.
    const QString name = QString::fromLatin1(method ? method : "");
    if (args.size() == 1 && args[0].canConvert<LumoEchoMessage>()) {
        const LumoEchoMessage echo = args[0].value<LumoEchoMessage>();
        calls.record(QStringLiteral("%1(%2,%3)").arg(name).arg(echo.kind).arg(echo.text));
    } else {
        calls.record(QStringLiteral("%1(%2 args)").arg(name).arg(args.size()));
    }
    return answer;
}

}  // namespace client::testing
