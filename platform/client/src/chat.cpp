// The stand-in client's chat: the message logic's sends and messages, the sends with a
// font, the chat settings, the private chat and the user facts.
#include <QMetaType>
#include <QStringList>

#include "client/testing.h"

namespace client::testing {

namespace {

// "{key=value(type),...}" by key.
QString paramText(const QVariantMap& map) {
    // Keys come out sorted, each with its value and type name. A map holding n as int 3 gives
    // "{n=3(int)}", and an empty map gives "{}".
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << QStringLiteral("%1=%2(%3)")
                     .arg(it.key(), it.value().toString(),
                          QString::fromLatin1(it.value().typeName()));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString colourText(const QColor& colour) {
    // An invalid colour is written as "invalid" rather than as name()'s output.
    return colour.isValid() ? colour.name() : QStringLiteral("invalid");
}

}  // namespace

bool ChannelMessageLogic::sendPublicMessage(const QString& message, const QString& addInfo,
                                            const QVariantMap& param) {
    // The multi-argument arg() fills all fields in one pass, so a "%1" inside the message is not
    // replaced again. The result is sendAnswer whatever was sent.
    calls.record(
        QStringLiteral("sendPublicMessage(%1,%2,%3)").arg(message, addInfo, paramText(param)));
    return sendAnswer;
}

void ChannelMessageLogic::getLastSendError(LumoSendResult& result) {
    calls.record(QStringLiteral("lastSendError"));
    // Whatever result held is overwritten with lastError.
    result = lastError;
}

void ChannelMessageLogic::paste(int imageCount, QString& text, QList<int>& errors,
                                QStringList& imageUrls) {
    calls.record(QStringLiteral("paste(%1)").arg(imageCount));
    // All three outputs are replaced by the configured values; imageCount appears only in the log.
    text = pasteText;
    errors = pasteErrors;
    imageUrls = pasteImageUrls;
}

void ChannelMessageLogic::getCacheMessages(QList<LumoMessageData>& messages) {
    calls.record(QStringLiteral("cacheMessages"));
    messages = cachedMessages;
}

void ChannelMessageLogic::handleLink(const QString& linkKey, const QString& linkValue) {
    calls.record(QStringLiteral("handleLink(%1,%2)").arg(linkKey, linkValue));
}

void ChannelMessageLogic::sendImageUrl(const QString& url) {
    calls.record(QStringLiteral("sendImageUrl(%1)").arg(url));
}

// An existing name keeps its position and gets the new value; a new name is appended. Setting a=1,
// b=2, a=3 gives names [a,b] and value(a) of 3.
NamedPropBag& NamedPropBag::set(const std::wstring& name, const std::wstring& value) {
    for (auto& entry : values) {
        if (entry.first == name) {
            entry.second = value;
            return *this;
        }
    }
    values.emplace_back(name, value);
    return *this;
}

std::vector<std::wstring> NamedPropBag::names() {
    std::vector<std::wstring> out;
    // Names come out in first-set order, with no duplicates.
    out.reserve(values.size());
    for (const auto& entry : values)
        out.push_back(entry.first);
    return out;
}

bool NamedPropBag::has(const std::wstring& name) {
    for (const auto& entry : values) {
        if (entry.first == name)
            return true;
    }
    return false;
}

std::wstring NamedPropBag::value(const std::wstring& name) {
    for (const auto& entry : values) {
        if (entry.first == name)
            return entry.second;
    }
    // A missing name and a name set to empty both give an empty string; has() tells them apart.
    return std::wstring();
}

IPropBagPtr namedBag(const std::vector<std::pair<std::wstring, std::wstring>>& values) {
    comptr<NamedPropBag> bag = make<NamedPropBag>();
    // Repeated names in values follow set(): the later value wins at the first one's position.
    for (const auto& [name, value] : values)
        bag->set(name, value);
    return IPropBagPtr(bag.get());
}

int ChannelMessageEx::sendNormalMessage(const QString& message, const QFont& font,
                                        const QColor& color) {
    calls.record(QStringLiteral("sendNormalMessage(%1,%2,%3)")
                     .arg(message, font.toString(), colourText(color)));
    return normalAnswer;
}

int ChannelMessageEx::sendPrivateMessage(uint64_t uid, const QString& message, const QFont& font,
                                         const QColor& color) {
    // The uid is turned into text first so all four fields go through one arg() call and the
    // message's own "%" fields stay untouched.
    calls.record(QStringLiteral("sendPrivateMessage(%1,%2,%3,%4)")
                     .arg(QString::number(uid), message, font.toString(), colourText(color)));
    return privateAnswer;
}

void ChannelSetting::getInputFont(QFont& font) {
    calls.record(QStringLiteral("inputFont"));
    font = inputFont;
}

void ChannelSetting::getInputColor(QColor& color) {
    calls.record(QStringLiteral("inputColor"));
    color = inputColour;
}

void ChannelSetting::getFont(QFont& font, int purpose) {
    calls.record(QStringLiteral("font(%1)").arg(purpose));
    auto it = fonts.find(purpose);
    // A purpose with no font set gives a default QFont.
    font = it == fonts.end() ? QFont() : it->second;
}

void ChannelSetting::getColor(QColor& color, int purpose) {
    calls.record(QStringLiteral("color(%1)").arg(purpose));
    auto it = colours.find(purpose);
    // A purpose with no colour set gives black, not an invalid colour.
    color = it == colours.end() ? QColor(Qt::black) : it->second;
}

void PrivateChat::startPrivateChat(uint64_t uid) {
    calls.record(QStringLiteral("start(%1)").arg(uid));
}

void PrivateChatReport::reportUser(uint64_t uid) {
    calls.record(QStringLiteral("report(%1)").arg(uid));
}

int UserMiscInfo::levelIconIndex(uint32_t level) {
    calls.record(QStringLiteral("levelIconIndex(%1)").arg(level));
    auto it = icons.find(level);
    // A level with no icon set gives index 0.
    return it == icons.end() ? 0 : it->second;
}

ChatServices installChatServices() {
    // The records travel in named events by these names.
    qRegisterMetaType<LumoMessageData>("LumoMessageData");
    qRegisterMetaType<IPropBagPtr>("IPropBagPtr");
    ChatServices c;
    c.logic = make<ChannelMessageLogic>();
    c.messageEx = make<ChannelMessageEx>();
    c.setting = make<ChannelSetting>();
    c.privateChat = make<PrivateChat>();
    c.autoReply = make<PrivateChatAutoReply>();
    c.report = make<PrivateChatReport>();
    c.miscInfo = make<UserMiscInfo>();
    const std::string channel = "com.lumo.channelservice";
    setServiceInterface<ILumoChannelMessageLogic>(channel, c.logic);
    setServiceInterface<ILumoChannelMessageEx>(channel, c.messageEx);
    setServiceInterface<ILumoChannelSetting>(channel, c.setting);
    setServiceInterface<ILumoPrivateChat>(channel, c.privateChat);
    setServiceInterface<ILumoPrivateChatAutoReply>(channel, c.autoReply);
    setServiceInterface<ILumoPrivateChatReport>(channel, c.report);
    setServiceInterface<ILumoUserMiscInfo>("com.lumo.commonservice", c.miscInfo);
    return c;
}

}  // namespace client::testing
