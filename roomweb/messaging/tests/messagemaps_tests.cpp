// The chat's records as pages' maps: properties and their keys, colours, tick texts,
// bubbles listed and named by the sender's payload, the sender's bag, the parts, and the
// message check's two maps.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "roomweb/messaging/tests/chatfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using MessageMaps = ChatTest;
using Bag = std::vector<std::pair<std::wstring, std::wstring>>;

// The value at a dotted path through maps and lists ("senderProp.isVip",
// "compositeMsg.0.typeDesc") as "type:text"; "<absent>" when the path leads nowhere.
QString valueAt(const QVariantMap& map, const QString& path) {
    // Walks the path one dotted step at a time, starting from the whole map. A map key that
    // matches the step wins; otherwise a step that parses as a number indexes into a list when it
    // is below the list's size. For example, "compositeMsg.0.typeDesc" goes key, then index, then
    // key. Any step that fits neither case ends the walk with "<absent>".
    QVariant at = map;
    for (const QString& step : path.split('.')) {
        bool index = false;
        const int n = step.toInt(&index);
        // The map lookup comes before the index, so a numeric key inside a map is found by name,
        // as in "compositeMsg.0.propertys.12".
        if (at.userType() == QMetaType::QVariantMap && at.toMap().contains(step))
            at = at.toMap().value(step);
        else if (index && at.userType() == QMetaType::QVariantList && n < at.toList().size())
            at = at.toList().at(n);
        else
            return "<absent>";
    }
    // The Qt type name lets a row tell int from uint from double, so an unsigned 7 prints "uint:7"
    // and a signed one "int:7". A map has no text form, so an empty sender map prints
    // "QVariantMap:".
    return QString::fromLatin1(at.typeName()) + ":" + at.toString();
}

// Of the payload's two externalIds, only 9 is among the bubbles cached below, and 9 is the bubble
// the payload rows expect.
const QString kPayload9 =
    R"({"decorationList":[{"type":1,"externalId":4},{"type":2,"externalId":9}]})";

TEST_F(MessageMaps, RecordsBecomeMapsWithTheirKeysInOrder) {
    // Only bubbles 7 and 9 are listed, so a row naming bubble 8 gets neither bubbleId nor
    // bubbleInfo. A listed bubble's bubbleInfo carries the name "b" plus its id.
    cacheBubbles({7, 9});
    chat.miscInfo->icons[3] = 12;
    LumoChannelMessage& m = joined();
    // The uid "12345abc" appears twice in the results. The map's own top-level "uid" reads as
    // 12345, while the sender bag's typed "senderProp.uid" reads as 0, because that text is not
    // wholly a number.
    const QVariant senderWithPayload = QVariant::fromValue(
        ct::namedBag({{L"uid", L"12345abc"}, {L"payload", kPayload9.toStdWString()}}));
    struct Row {
        const char* name;
        int type;
        QMap<int, QVariant> properties;
        QList<LumoMessageItem> items;
        // keysDesc is the keys in the order the map wrote them, each followed by a comma, repeats
        // included.
        std::vector<std::pair<const char*, const char*>> expected;  // path, "type:text"
        const char* keysDesc;
    };
    // The numbers name the keys: 0 is fullText, 2 is textColor, 3 is senderProp, 11 is bubbleId,
    // 18 is textMsg and 27 is isCustEcho. A number with no key, such as 40, stays as its digits.
    // The colour 0xff102030 loses its top byte and becomes "#102030", and text that is no number
    // becomes "#000000". Only type 9 turns each paragraph separator into "\n", and a number under
    // key 18 is left untouched.
    const Row rows[] = {
        {"the colour",
         1,
         {{2, 0xff102030u}},
         {},
         {{"textColor", "QString:#102030"}, {"msgType", "int:1"}},
         "textColor,"},
        {"a colour that is no number",
         1,
         {{2, "red"}},
         {},
         {{"textColor", "QString:#000000"}},
         "textColor,"},
        {"a paragraph separator kept",
         1,
         {{0, QString("a\u2029b")}},
         {},
         {{"fullText", "QString:a\u2029b"}},
         "fullText,"},
        {"a tick message's lines",
         9,
         {{0, QString("a\u2029b")}, {18, QString("c\u2029")}},
         {},
         {{"fullText", "QString:a\nb"}, {"textMsg", "QString:c\n"}},
         "fullText,textMsg,"},
        {"a tick message's number untouched", 9, {{18, 5}}, {}, {{"textMsg", "int:5"}}, "textMsg,"},
        {"a listed bubble",
         1,
         {{0, "a"}, {11, 7u}},
         {},
         {{"bubbleId", "uint:7"}, {"bubbleInfo.name", "QString:b7"}, {"bubbleInfo.id", "uint:7"}},
         "fullText,bubbleInfo,bubbleId,"},
        {"a bubble not listed",
         1,
         {{0, "a"}, {11, 8u}},
         {},
         {{"bubbleId", "<absent>"}, {"bubbleInfo", "<absent>"}},
         "fullText,"},
        {"a signed bubble id",
         1,
         {{11, 7}},
         {},
         {{"bubbleId", "int:7"}, {"bubbleInfo", "<absent>"}},
         "bubbleId,"},
        {"the payload's bubble",
         1,
         {{0, "a"}, {3, senderWithPayload}},
         {},
         {{"bubbleId", "uint:9"},
          {"bubbleInfo.name", "QString:b9"},
          {"uid", "double:12345"},
          {"senderProp.uid", "double:0"}},
         "fullText,senderProp,bubbleInfo,bubbleId,"},
        {"a listed bubble before the payload's",
         1,
         {{3, senderWithPayload}, {11, 7u}},
         {},
         {{"bubbleId", "uint:7"}},
         "senderProp,bubbleInfo,bubbleId,"},
        {"a bubble 0 gives way to the payload's",
         1,
         {{3, senderWithPayload}, {11, 0}},
         {},
         {{"bubbleId", "uint:9"}},
         "senderProp,bubbleId,bubbleInfo,bubbleId,"},
        {"a sender that is no bag",
         1,
         {{3, "someone"}},
         {},
         {{"senderProp", "QVariantMap:"}, {"uid", "<absent>"}},
         "senderProp,"},
        {"numbers outside the enum",
         1,
         {{40, "x"}, {27, true}},
         {},
         {{"40", "QString:x"}, {"isCustEcho", "bool:true"}},
         "isCustEcho,40,"},
        {"the parts",
         1,
         {},
         {{9, "tick", {{3, 1}, {12, "p"}}}, {25, "odd", {}}, {17, "nick", {}}},
         {{"compositeMsg.0.type", "int:9"},
          {"compositeMsg.0.typeDesc", "QString:lumoTickType"},
          {"compositeMsg.0.data", "QString:tick"},
          {"compositeMsg.0.propertys.12", "QString:p"},
          {"compositeMsg.0.propertys.3", "int:1"},
          {"compositeMsg.1.typeDesc", "QString:25"},
          {"compositeMsg.2.typeDesc", "QString:iTCustomNick"}},
         ""},
    };
    // Each row fills a fresh record, so no property carries over from one row to the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LumoMessageData data;
        data.msgType = row.type;
        data.properties = row.properties;
        data.items = row.items;
        const QVariantMap map = m._messageToMap(data);
        for (const auto& [path, expected] : row.expected)
            EXPECT_EQ(valueAt(map, path), QString(expected)) << path;
        // The comparison is exact, so both order and repeats count. In "a bubble 0 gives way to
        // the payload's", bubbleId is written once for the 0 and again for the payload's 9. Parts
        // add no keys, which is why the parts row expects "".
        EXPECT_EQ(map.value("keysDesc"), row.keysDesc);
        // msgType is present in every map as an int, whatever properties the record holds.
        EXPECT_EQ(valueAt(map, "msgType"), "int:" + QString::number(row.type));
        // There is one compositeMsg entry per item. A map with no such key yields an empty list,
        // so rows without items expect 0.
        EXPECT_EQ(map.value("compositeMsg").toList().size(), row.items.size());
    }
}

// The sender's names typed by the table: numbers, booleans (also as the client writes
// them, "true" and "false"), ids, and texts; "true" and "false" under other names too.
TEST_F(MessageMaps, TheSendersBagIsTypedByName) {
    // Level 3 looks up icon 12, which is the levelIconIndex the results below expect.
    chat.miscInfo->icons[3] = 12;
    LumoChannelMessage& m = message();
    // Names are matched case by case, so "Level" stays text while "level" becomes a number. Only
    // "true" and "1" become true. "yes" under a boolean name becomes false, and "-1" read as
    // unsigned becomes 0.
    const IPropBagPtr bag = ct::namedBag({
        {L"level", L"3"},
        {L"gender", L"-1"},
        {L"birtyday", L"19990101"},
        {L"INTRO", L"hello"},
        {L"isVip", L"true"},
        {L"isPub", L"1"},
        {L"isLimit", L"false"},
        {L"owvip", L"0"},
        {L"isPinTop", L"yes"},
        {L"imid", L"5"},
        {L"uid", L"x"},
        {L"foo", L"true"},
        {L"bar", L"false"},
        {L"nick", L"Morning Lark"},
        {L"Level", L"4"},
    });
    // Names in the number table become uint, with text that is no number giving 0, as "hello" does
    // for INTRO. Ids become double, with "x" giving 0. Names outside the table keep their text,
    // unless it is exactly "true" or "false", as foo and bar show.
    const QVariantMap map = m._propBagToMap(bag);
    const std::pair<const char*, const char*> expected[] = {
        {"level", "uint:3"},
        {"levelIconIndex", "int:12"},
        {"gender", "uint:0"},
        {"birtyday", "uint:19990101"},
        {"INTRO", "uint:0"},
        {"isVip", "bool:true"},
        {"isPub", "bool:true"},
        {"isLimit", "bool:false"},
        {"owvip", "bool:false"},
        {"isPinTop", "bool:false"},
        {"imid", "double:5"},
        {"uid", "double:0"},
        {"foo", "bool:true"},
        {"bar", "bool:false"},
        {"nick", "QString:Morning Lark"},
        {"Level", "QString:4"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(valueAt(map, name), QString(value)) << name;
    // The bag's 15 entries plus levelIconIndex make the 16 rows expected, so no other keys are
    // added.
    EXPECT_EQ(map.size(), int(std::size(expected)));
    // The icon service is asked once, with the level read from the bag.
    EXPECT_EQ(chat.miscInfo->calls.calls(), QStringList{"levelIconIndex(3)"});

    ct::setServiceInterface<ILumoUserMiscInfo>("com.lumo.commonservice",
                                               comptr<ct::UserMiscInfo>());
    EXPECT_FALSE(m._propBagToMap(bag).contains("levelIconIndex"));
    // A null bag gives an empty map.
    EXPECT_EQ(m._propBagToMap(IPropBagPtr()), QVariantMap());
}

TEST_F(MessageMaps, EnumKeysLoseTheirLeadingK) {
    const QMetaEnum props = QMetaEnum::fromType<LumoChannelMessage::MessageProp>();
    const QMetaEnum items = QMetaEnum::fromType<LumoChannelMessage::ItemType>();
    // A value with a key gives that key's name without its leading K, starting in lowercase.
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(1, props), "textFont");
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(11, props), "bubbleId");
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(17, items), "iTCustomNick");
    // Values with no key, negative ones included, come back as their decimal digits.
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(28, props), "28");
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(-1, items), "-1");
    const QMetaEnum purposes = QMetaEnum::fromType<LumoChannelMessage::Purpose>();
    // A key that has no leading K is returned as it stands.
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(2, purposes), "Broadcast") << "no K, kept";
    // An invalid QMetaEnum has no keys, so the result is just the number.
    EXPECT_EQ(LumoChannelMessage::_enumKeyName(3, QMetaEnum()), "3");
}

TEST_F(MessageMaps, AMessageCheckGivesItsTwoMaps) {
    LumoChannelMessage& m = joined();
    QSignalSpy checked(&m, &LumoChannelMessage::publicMessageCheckArrived);
    LumoMessageData data;
    data.msgType = 11;
    // Keys 28 to 33 and 35 fill the first map's seven fields, and key 34 is the second map. Keys
    // 36 and 3 appear in neither. The uid given as the text "50002" still comes out as a number,
    // while the timestamp comes out as text.
    data.properties = {{28, 88001},        {29, 88002u},
                       {30, "50002"},      {31, 1700000000123ll},
                       {32, "u-1"},        {33, "spam"},
                       {35, 50001},        {36, "ignored"},
                       {3, "not checked"}, {34, QVariantMap{{"k", 1}}}};
    const auto fire = [&](const LumoMessageData& record) {
        client.debus->fire("ChannelService", "messageCheckArrived", {QVariant::fromValue(record)});
    };
    fire(data);
    ASSERT_EQ(checked.count(), 1);
    const QVariantMap first = checked.at(0).at(0).toMap();
    EXPECT_EQ(first, (QVariantMap{{"topsid", 88001ull},
                                  {"subsid", 88002ull},
                                  {"uid", 50002ull},
                                  {"micro_timestamp", "1700000000123"},
                                  {"uuid", "u-1"},
                                  {"reason", "spam"},
                                  {"myUid", 50001ull}}));
    // The uid is converted to an unsigned 64-bit value even though it arrived as text.
    EXPECT_EQ(first.value("uid").userType(), QMetaType::ULongLong);
    EXPECT_EQ(checked.at(0).at(1).toMap(), (QVariantMap{{"k", 1}}));

    // Without key 34, the second argument is an empty map rather than a missing signal.
    data.properties.remove(34);
    fire(data);
    ASSERT_EQ(checked.count(), 2);
    EXPECT_EQ(checked.at(1).at(1).toMap(), QVariantMap());
    // Only records of type 11 are treated as checks.
    data.msgType = 1;
    fire(data);
    EXPECT_EQ(checked.count(), 2) << "other records are not checks";
}

}  // namespace
