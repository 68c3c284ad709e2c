// The web pop-up menu as a page would have it shown: the stand-in client with a member in
// the channel, the page's item list built into a menu at the mouse pointer near the right
// edge of the screen, a picture of it saved, then keys as a user presses them, and the
// name of the entry picked.
//
// Unlike lumoclient, this program links the menu's code: the channel's native-menu bridge
// that pages call is not built yet, so nothing outside the library reaches the builder.
#include <windows.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <string>

#include "client/testing.h"
#include "gexfw/voiceslider.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenubuilder.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "win32/testing.h"

namespace mw = MenuForWeb;

namespace {

// The local user and the member whose menu is shown; both are installed with the test client in
// main.
constexpr uint64_t kMyUid = 50001;
constexpr uint64_t kMemberUid = 50002;

// Prints what the menu tells its receiver.
class PickPrinter : public QObject {
    Q_OBJECT
public slots:
    // Connected by its SLOT signature in main; Q_OBJECT and the moc include at the end make the
    // slot known.
    void onPicked(const QString& name) {
        std::printf("lumowebmenu: picked \"%s\"\n", qPrintable(name));
    }
};

// Every entry is visible, and enabled defaults to true, so only the block entry is grey.
QVariantMap entry(const char* name, const QString& text, bool enabled = true) {
    return {{"name", name}, {"text", text}, {"visible", true}, {"enabled", enabled}};
}

QVariantMap separator() {
    return {{"separator", true}, {"visible", true}};
}

// What a page sends for a member's context menu.
QVariantList pageItems() {
    QVariantMap follow = entry("follow", "Follow");
    follow["checked"] = true;
    QVariantMap more = entry("more", "More");
    more["menu"] = QVariantList{entry("report", "Report"), separator(),
                                entry("block", "Block (needs a manager)", false)};
    QVariantMap hidden = entry("kick", "Kick");
    hidden["visible"] = false;
    // The list holds leading, trailing and doubled separators, a hidden entry, a checked one, a
    // sub-menu and a widget entry named speakermenu, so showMenu prints what the builder kept of
    // each.
    return {
        separator(),
        entry("copy", "Copy nickname"),
        entry("mention", "@Mention"),
        follow,
        separator(),
        separator(),
        more,
        hidden,
        separator(),
        {QVariantMap{{"isWidget", true}, {"widgetobjectname", "speakermenu"}, {"visible", true}}},
        separator(),
        entry("props", QStringLiteral("购买道具")),
        separator()};
}

// Prints position and size, then a mark per entry: | for a separator, * when checked, (grey) when
// disabled, > with a sub-menu.
void showMenu(const char* what, mw::Quarn2WebMenu* menu) {
    std::printf("lumowebmenu: %s at (%d, %d), %d x %d, entries:", what, menu->x(), menu->y(),
                menu->width(), menu->height());
    for (int i = 0; i < menu->itemCount(); ++i) {
        mw::IWebMenuItem* item = menu->itemAt(i);
        if (item->isSeparator())
            std::printf(" |");
        else if (item->name().isEmpty() && item->text().isEmpty())
            std::printf(" [speaker]");
        else
            std::printf(" %s%s%s%s", qPrintable(item->name()), item->isChecked() ? "*" : "",
                        item->isItemEnabled() ? "" : "(grey)", item->subMenu() ? ">" : "");
    }
    std::printf("\n");
}

// Sends the key press synchronously, then prints the selected index and that entry's name, with
// speaker for an entry that has no name; an index of -1 prints no name.
void press(QWidget* target, Qt::Key key, const char* name, mw::Quarn2WebMenu* menu) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    const int selected = menu->selectedIndex();
    QString entry;
    if (selected >= 0) {
        const QString itemName = menu->itemAt(selected)->name();
        entry = " (" + (itemName.isEmpty() ? QStringLiteral("speaker") : itemName) + ")";
    }
    std::printf("lumowebmenu: key %-6s selected %d%s\n", name, selected, qPrintable(entry));
}

void showVoiceCalls(const client::testing::Client& client) {
    for (const std::string& call : client.users->voiceCalls)
        std::printf("  client user list: %s\n", call.c_str());
    for (const std::string& call : client.voice->calls)
        std::printf("  client voice information: %s\n", call.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // An existing QT_QPA_PLATFORM is kept; otherwise offscreen lets the program run without a
    // display while grab still paints.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // kMyUid is installed as the local user, next to the member.
    client::testing::Client client =
        client::testing::ClientBuilder()
            .channel(88001)
            .subChannel(88002, 7)
            .users({{kMyUid, L"Morning Lark"}, {kMemberUid, L"Evening Owl"}})
            .me(kMyUid)
            .install();
    // The member is heard at 120 of 200 here.
    client.users->users[kMemberUid]->setSide(L"bIsIgnoreVoice", 120);
    // One 1920 x 1080 monitor with a work area 1040 high; the pointer sits 70 pixels from the
    // right edge to exercise placement there.
    win32::testing::setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
    win32::testing::setCursorPos(1850, 300);
    std::printf("lumowebmenu: pointer at (1850, 300) on a 1920 x 1080 screen\n");

    mw::Quarn2WebMenu* menu =
        mw::Quarn2WebMenuBuilder::instance()->createMenu(kMemberUid, "memberMenu", pageItems());
    if (!menu) {
        std::printf("lumowebmenu: the menu could not be made\n");
        return 1;
    }
    PickPrinter printer;
    menu->connectItemTriggered(&printer, SLOT(onPicked(QString)));
    menu->popupAtCursor();
    showMenu("menu", menu);

    const QString picture =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("lumowebmenu.png");
    std::printf("lumowebmenu: picture %s %s\n", qPrintable(picture),
                menu->grab().save(picture) ? "saved" : "not saved");

    // If the builder drops the leading separator, one of the doubled ones and the hidden kick
    // entry, the list becomes copy, mention, follow, |, more, |, speaker, |, props, which puts the
    // speaker widget at index 6.
    auto* speaker = dynamic_cast<QWidget*>(menu->itemAt(6));
    auto* slider = speaker->findChild<LumoVoiceSlider*>("speakerVolumeSlider");
    std::printf("lumowebmenu: speaker slider at %.2f of %g\n", slider->value(), slider->maxValue());

    press(menu, Qt::Key_Down, "Down", menu);
    press(menu, Qt::Key_Up, "Up", menu);
    press(menu, Qt::Key_Up, "Up", menu);
    // Right goes to the speaker widget rather than the menu, to move its slider, and the next line
    // prints the new value.
    press(speaker, Qt::Key_Right, "Right", menu);
    std::printf("lumowebmenu: speaker slider at %.2f\n", slider->value());
    press(menu, Qt::Key_Up, "Up", menu);
    // Right on the selected entry opens its sub-menu, which the next line takes from that entry.
    press(menu, Qt::Key_Right, "Right", menu);
    mw::Quarn2WebMenu* sub = menu->itemAt(menu->selectedIndex())->subMenu();
    showMenu("sub-menu", sub);
    press(sub, Qt::Key_Down, "Down", sub);
    // Escape goes to the sub-menu, and the next line prints whether it is still shown.
    press(sub, Qt::Key_Escape, "Escape", sub);
    std::printf("lumowebmenu: sub-menu %s\n", sub->isVisible() ? "shown" : "hidden");
    press(menu, Qt::Key_Up, "Up", menu);
    // Return triggers the selected entry, which reaches PickPrinter::onPicked.
    press(menu, Qt::Key_Return, "Return", menu);
    std::printf("lumowebmenu: menu %s\n", menu->isVisible() ? "shown" : "closed");
    showVoiceCalls(client);
    // No event loop runs, so pending deleteLater deletions are carried out here before main
    // returns.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#include "lumowebmenu.moc"
