// The chat object's conversions of the client's records into the maps that pages read.
// The keys and their types are the vocabulary of the channel page's script.
#include <QChar>
#include <QMetaType>
#include <iterator>

#include "client/chatservices.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessage.h"

namespace {

// Only a message of this type gives _messageCheckMaps anything; every other type gets two empty
// maps.
constexpr int kMessageCheckType = 11;
// Only in messages of this type are the paragraph separators in the text properties turned into
// newlines.
constexpr int kTickMessageType = 9;

// The sender's bag in a record's property, when the property holds one.
IPropBagPtr senderBag(const QVariant& value) {
    // Registered once, on the first call; comparing the exact user type means a property holding
    // anything else gives a null bag rather than a conversion.
    static const int bagType = qRegisterMetaType<IPropBagPtr>("IPropBagPtr");
    return value.userType() == bagType ? value.value<IPropBagPtr>() : IPropBagPtr();
}

// "#rrggbb" of a 0xAARRGGBB colour, alpha left out.
QString colourName(uint32_t argb) {
    // The low 24 bits in lowercase hex, padded to six digits: 0xff3366cc gives "#3366cc", and
    // 0x000000ff gives "#0000ff".
    return QStringLiteral("#%1").arg(argb & 0xffffffu, 6, 16, QLatin1Char('0'));
}

// The decimal number at the start of the text after white space; 0 when no digit comes
// first, the largest number when it does not fit.
uint64_t leadingDecimal(const QString& text) {
    // For example, "  42abc" gives 42 and "abc" gives 0; a sign counts as no digit.
    int at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    uint64_t value = 0;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
         ++at) {
        const unsigned digit = text.at(at).unicode() - '0';
        // value * 10 + digit fits exactly when value <= (UINT64_MAX - digit) / 10 in integer
        // division, so the check runs before the multiply can wrap; beyond it the result
        // saturates.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// The name at index `value`; a negative or out-of-range value gives its decimal text, so -1 gives
// "-1".
QString keyText(const std::vector<QString>& texts, int value) {
    return value >= 0 && size_t(value) < texts.size() ? texts[size_t(value)]
                                                      : QString::number(value);
}

}  // namespace

// clang-format off
LumoChannelMessage::PropertyTypeTable LumoChannelMessage::_buildTypeTable() {
    static const char* const numberNames[] = {
        "gender", "jifen", "jifenInChannel", "level", "roleInChannel", "imStatus",
        "headPhotoIndex", "birthday", "PROVINCE", "CITY", "VERSION", "INTRO", "AREA", "DEVICE",
        "DEVICE_PHONE", "DEVICE_APP", "birtyday", "age", "countryId", "provinceId", "cityId",
        "vipgrade", "viptype", "PD_grade", "PD_type", "PD_upgrade_time", "pid", "vipLevel",
        "vipLiangHao", "gamming", "active", "displayid", "ch_join_style", "sid", "ssid", "order",
        "channelStyle", "guildLogoIndex", "area", "guildType", "guildGameServer", "voiceQuality",
        "bulletinTimeStamp", "memberCountLimit", "paiMing", "maixuTime", "textLimitText",
        "guestMaxTextLen", "creditValue", "canGuestJoinMaixu", "guestWaitTime",
        "enrollmentJifenLimit", "ispType", "templateId", "collectedType", "broadcastLimitValue",
        "guestPrivateChatWaitTime", "asid", "topSid", "onlineUserCount", "autoDiversionSetting",
        "autoBroadcastSetting", "medalID", "medalGrade", "unfreezenTime", "unlockTime",
        "errorCode", "retryTime", "serverBusyCode", "folderType", "clearJifenTime", "quitTime",
        "adminUid", "netStatus", "dengji", "width", "height",
    };
    static const char* const boolNames[] = {
        "owvip", "isInitiativeQuit", "isSettled", "isMedalVioletGolenSession", "ErrorHandled",
        "isEnableBubble", "bIsHidVisitorTextLimitation", "bMgrRejectGuestPrivateChat", "isPinTop",
        "isGifLogo", "enableTextInChannel", "enableVoiceInChannel", "isNewUser", "PD_privi_nick",
        "PD_privi_super", "PD_privi_exvip", "PD_privi_svip", "vipRedName", "vipFace", "isVip",
        "ch_show_top", "ch_active_window", "hasPassword", "isLimit", "isPub", "hideShare",
        "authenticated", "channelBuySessId", "isLimitText", "isGuestLimitEnabled",
        "isLimitTextOnlyForGuest", "canCurSubChannelSendImage", "isRoleChangeNotice",
        "isShowBroadcast", "isLimitGuestJoin", "canGuestVoiceChat", "canSendUrlText",
        "canMemberSendUrlText", "mobilePhoneBinding", "canPrivateChat", "canGuestAuth",
        "isLimitSeeNAddFriends", "autoJieDai", "canGuestAccessTop", "hideLiveRecommendVisible",
        "broadcastLimit",
    };
    static const char* const idNames[] = {"uid", "imid"};
    // Guards the list lengths, so a name added or lost in editing stops the build.
    static_assert(std::size(numberNames) == 77 && std::size(boolNames) == 46);
    // The numbers first, then the booleans, then the ids: the first list naming a name
    // decides.
    PropertyTypeTable table;
    // Inserts in reverse of that precedence, ids first and numbers last, so that a later insert of
    // the same name replaces the earlier kind.
    const auto add = [&table](const auto& names, ValueKind kind) {
        for (const char* name : names)
            table.insert(QString::fromLatin1(name), kind);
    };
    add(idNames, ValueKind::Id);
    add(boolNames, ValueKind::Bool);
    add(numberNames, ValueKind::Number);
    return table;
}
// clang-format on

QString LumoChannelMessage::_enumKeyName(int value, const QMetaEnum& metaEnum) {
    // An invalid enum, or a value without a key, gives the value's decimal text.
    const char* key = metaEnum.isValid() ? metaEnum.valueToKey(value) : nullptr;
    if (!key)
        return QString::number(value);
    const QString text = QString::fromLatin1(key);
    // Drops a leading "K" and lowers the next letter, so "KTextColor" gives "textColor"; a lone
    // "K" stays as it is.
    if (text.size() >= 2 && text.at(0) == QLatin1Char('K'))
        return text.at(1).toLower() + text.mid(2);
    return text;
}

QString LumoChannelMessage::_propertyKey(int number) const {
    // Names a message property by its number from m_propertyKeys, or by the number's text when the
    // list has no entry for it.
    return keyText(m_propertyKeys, number);
}

QVariant LumoChannelMessage::_typedPropertyValue(const QString& name, const QString& value) const {
    bool ok = false;
    // Names missing from the type table count as Other.
    switch (m_typeTable.value(name, ValueKind::Other)) {
        case ValueKind::Number: {
            // Text that is not an unsigned decimal in range, such as "-1" or "12a", gives 0.
            const uint number = value.toUInt(&ok, 10);
            return ok ? number : 0u;
        }
        case ValueKind::Bool: {
            // The client writes its booleans as "true" and "false", others as numbers.
            if (value == QLatin1String("true"))
                return true;
            if (value == QLatin1String("false"))
                return false;
            // Any other text is read as a number, so "2" is true while "0" and "yes" are false.
            const qulonglong number = value.toULongLong(&ok, 10);
            return ok && number != 0;
        }
        case ValueKind::Id: {
            const qulonglong id = value.toULongLong(&ok, 10);
            // Ids reach the map as doubles; text that does not parse gives 0.0.
            return ok ? double(id) : 0.0;
        }
        case ValueKind::Other:
            break;
    }
    // For names of no listed kind, only the exact words "true" and "false" become booleans, and
    // everything else stays text.
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return value;
}

QVariantMap LumoChannelMessage::_propBagToMap(const IPropBagPtr& bag) {
    QVariantMap map;
    // A null bag gives an empty map.
    if (!bag)
        return map;
    for (const std::wstring& name : bag->names()) {
        // Names the bag lists but no longer holds are skipped.
        if (!bag->has(name))
            continue;
        const QString key = QString::fromStdWString(name);
        map.insert(key, _typedPropertyValue(key, QString::fromStdWString(bag->value(name))));
    }
    // levelIconIndex is added only when a level was read and the common service offers the
    // interface; it uses the level already converted to a number.
    const auto level = map.constFind(QStringLiteral("level"));
    if (level != map.constEnd()) {
        if (comptr<ILumoUserMiscInfo> misc =
                getServiceInterface<ILumoUserMiscInfo>(comRoot(), lumo::service::kCommonService))
            map.insert(QStringLiteral("levelIconIndex"), misc->levelIconIndex(level->toUInt()));
    }
    return map;
}

QVariantMap LumoChannelMessage::_messageToMap(const LumoMessageData& messageData) {
    const QString bubbleInfoKey = QStringLiteral("bubbleInfo");
    const QString bubbleIdKey = QStringLiteral("bubbleId");
    // A record without a sender property, or with one of another type, gives a null bag and an
    // empty sender map.
    const IPropBagPtr bag = senderBag(messageData.properties.value(KSenderProp));
    const QVariantMap sender = _propBagToMap(bag);

    QVariantMap result;
    QString keysDesc;
    // Each property enters the result under its name; keysDesc records every name inserted, in
    // order, each followed by a comma (properties named a and b give "a,b,").
    for (auto it = messageData.properties.cbegin(); it != messageData.properties.cend(); ++it) {
        QVariant value = it.value();
        switch (it.key()) {
            case KTextColor:
                value = colourName(value.toUInt());
                break;
            case KSenderProp:
                value = sender;
                break;
            case KFullText:
            case KTextMsg:
                // Only string values are changed; U+2029 becomes '\n'.
                if (messageData.msgType == kTickMessageType &&
                    value.userType() == QMetaType::QString)
                    value = value.toString().replace(QChar(QChar::ParagraphSeparator),
                                                     QLatin1Char('\n'));
                break;
            case KbubbleId:
                // A bubbleId of any other type passes through unchanged, and no bubbleInfo is
                // added for it.
                if (value.userType() == QMetaType::UInt) {
                    const QVariantMap info = m_bubble->bubbleInfo(value.toUInt());
                    // A bubble not (yet) listed leaves the property out.
                    if (info.isEmpty())
                        continue;
                    result.insert(bubbleInfoKey, info);
                    keysDesc += bubbleInfoKey + QLatin1Char(',');
                }
                break;
            default:
                break;
        }
        const QString key = _propertyKey(it.key());
        keysDesc += key + QLatin1Char(',');
        result.insert(key, value);
    }

    // The uid is read from the sender bag's text and replaces any uid property copied above; "
    // 42x" gives 42.0.
    if (bag) {
        result.insert(QStringLiteral("uid"),
                      double(leadingDecimal(QString::fromStdWString(bag->value(L"uid")))));
        const auto listed = result.constFind(bubbleIdKey);
        // Falls back to the id in the sender's payload when no bubbleId was listed or it is 0; an
        // id of 0 or one with no info adds nothing.
        if (listed == result.constEnd() || listed->toUInt() == 0) {
            const quint32 id =
                m_bubble->getBubbleIdFromPayload(QString::fromStdWString(bag->value(L"payload")));
            const QVariantMap info = id != 0 ? m_bubble->bubbleInfo(id) : QVariantMap();
            if (!info.isEmpty()) {
                result.insert(bubbleInfoKey, info);
                keysDesc += bubbleInfoKey + QLatin1Char(',');
                result.insert(bubbleIdKey, id);
                keysDesc += bubbleIdKey + QLatin1Char(',');
            }
        }
    }
    // Inserted last, so these three keys replace any property of the same name.
    result.insert(QStringLiteral("keysDesc"), keysDesc);
    result.insert(QStringLiteral("msgType"), messageData.msgType);
    result.insert(QStringLiteral("compositeMsg"), _compositeToList(messageData.items));
    return result;
}

// Each item becomes a map whose property keys are their numbers as text (5 gives "5"); typeDesc
// falls back to the type's number the same way property names do.
QVariantList LumoChannelMessage::_compositeToList(const QList<LumoMessageItem>& items) const {
    QVariantList list;
    list.reserve(items.size());
    for (const LumoMessageItem& item : items) {
        QVariantMap properties;
        for (auto it = item.properties.cbegin(); it != item.properties.cend(); ++it)
            properties.insert(QString::number(it.key()), it.value());
        list.append(QVariantMap{
            {QStringLiteral("type"), item.type},
            {QStringLiteral("typeDesc"), keyText(m_itemTypeKeys, item.type)},
            {QStringLiteral("data"), item.data},
            {QStringLiteral("propertys"), properties},
        });
    }
    return list;
}

std::pair<QVariantMap, QVariantMap> LumoChannelMessage::_messageCheckMaps(
    const LumoMessageData& data) {
    std::pair<QVariantMap, QVariantMap> maps;
    // Both maps stay empty for any other message type.
    if (data.msgType != kMessageCheckType)
        return maps;
    QVariantMap& first = maps.first;
    // Property numbers 28 to 35 have fixed keys, and all other numbers are ignored; ids are read
    // as 64-bit unsigned numbers, and values that do not convert give 0.
    for (auto it = data.properties.cbegin(); it != data.properties.cend(); ++it) {
        const QVariant& value = it.value();
        switch (it.key()) {
            case 28:
                first.insert(QStringLiteral("topsid"), value.toULongLong());
                break;
            case 29:
                first.insert(QStringLiteral("subsid"), value.toULongLong());
                break;
            case 30:
                first.insert(QStringLiteral("uid"), value.toULongLong());
                break;
            case 31:
                first.insert(QStringLiteral("micro_timestamp"), value.toString());
                break;
            case 32:
                first.insert(QStringLiteral("uuid"), value.toString());
                break;
            case 33:
                first.insert(QStringLiteral("reason"), value.toString());
                break;
            case 34:
                // The whole map held by this property becomes the second map, replacing it on a
                // repeat.
                maps.second = value.toMap();
                break;
            case 35:
                first.insert(QStringLiteral("myUid"), value.toULongLong());
                break;
            default:
                break;
        }
    }
    return maps;
}
