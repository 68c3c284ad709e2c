// The chat object's map of a typical message, next to a hand-written builder of the
// identical map: a dozen properties (texts, a colour, a listed bubble id), three parts, and
// a sender's bag of 25 names among them "level" and "payload", whose level icon comes from
// the stand-in client.
//
// The bag is the benchmark's own, keyed by hashing as the client's are.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "client/testing.h"
#include "kzutility/testing.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessage.h"

namespace {

// A property bag over a hash map that also keeps the names in a vector, so names() reports them in
// construction order while has() and value() look them up by hashing; an unknown name gives an
// empty string.
class HashBag final : public IPropBag {
public:
    // Each name is copied into m_names before it is moved into the map; the other order would
    // store a moved-from name in the list.
    explicit HashBag(std::vector<std::pair<std::wstring, std::wstring>> values) {
        for (auto& [name, value] : values) {
            m_names.push_back(name);
            m_values.emplace(std::move(name), std::move(value));
        }
    }
    // Owned by the benchmark: references are not counted.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    // Every interface query fails, so callers can use the bag only through the IPropBag methods.
    bool QueryInterface(const char* const&, void**) override { return false; }
    std::vector<std::wstring> names() override { return m_names; }
    bool has(const std::wstring& name) override { return m_values.count(name) != 0; }
    std::wstring value(const std::wstring& name) override {
        auto it = m_values.find(name);
        return it == m_values.end() ? std::wstring() : it->second;
    }

private:
    std::vector<std::wstring> m_names;
    std::unordered_map<std::wstring, std::wstring> m_values;
};

// Chooses how typed() turns a bag's text into a map value.
enum class Kind { Number, Bool, Id, Text };
struct Field {
    const wchar_t* name;
    Kind kind;
    const wchar_t* value;
};
// The sender: what the client's bag of a chatting user typically holds.
const Field kSender[] = {
    {L"uid", Kind::Id, L"50012345678"},
    {L"imid", Kind::Id, L"90012345"},
    {L"nick", Kind::Text, L"Morning Lark"},
    {L"sign", Kind::Text, L"singing every evening"},
    {L"level", Kind::Number, L"23"},
    {L"payload", Kind::Text,
     LR"({"decorationList":[{"type":2,"externalId":7},{"type":5,"externalId":31}]})"},
    {L"gender", Kind::Number, L"1"},
    {L"jifen", Kind::Number, L"128800"},
    {L"jifenInChannel", Kind::Number, L"5230"},
    {L"roleInChannel", Kind::Number, L"150"},
    {L"headPhotoIndex", Kind::Number, L"12"},
    {L"vipLevel", Kind::Number, L"3"},
    {L"vipgrade", Kind::Number, L"4"},
    {L"age", Kind::Number, L"27"},
    {L"medalID", Kind::Number, L"1001"},
    {L"medalGrade", Kind::Number, L"2"},
    {L"ch_join_style", Kind::Number, L"0"},
    {L"isVip", Kind::Bool, L"1"},
    {L"vipRedName", Kind::Bool, L"0"},
    {L"owvip", Kind::Bool, L"true"},
    {L"isNewUser", Kind::Bool, L"false"},
    {L"PD_privi_nick", Kind::Bool, L"1"},
    {L"customHeadPhotoURL", Kind::Text, L"https://img.example/u/50012345678.png"},
    {L"nickColor", Kind::Text, L"#ff3366"},
    {L"signFlag", Kind::Text, L"true"},
};

// For example, Number "23" gives 23u and a non-numeric text gives 0. Bool "1" and "true" give
// true, while "0" and "false" give false. Id "50012345678" gives the double 50012345678.0.
QVariant typed(Kind kind, const QString& text) {
    switch (kind) {
        case Kind::Number:
            return text.toUInt();
        case Kind::Bool:
            return text == QLatin1String("true") || text.toULongLong() != 0;
        case Kind::Id:
            return double(text.toULongLong());
        case Kind::Text:
            break;
    }
    // Text stays a string, except "true", which becomes a bool; so signFlag's "true" ends up as
    // true while nick stays text.
    return text == QLatin1String("true") ? QVariant(true) : QVariant(text);
}

// The identical map, written out for this message: the keys and their order are known.
QVariantMap handBuilt(const LumoMessageData& data, IPropBag* bag, IKZComRoot* root,
                      const QVariantMap& bubble) {
    // QVariantMap sorts its keys, so the order of kSender does not matter when this map is
    // compared with the chat object's.
    QVariantMap sender;
    for (const Field& field : kSender)
        sender.insert(QString::fromWCharArray(field.name),
                      typed(field.kind, QString::fromStdWString(bag->value(field.name))));
    if (comptr<ILumoUserMiscInfo> misc =
            getServiceInterface<ILumoUserMiscInfo>(root, lumo::service::kCommonService))
        sender.insert(QStringLiteral("levelIconIndex"),
                      misc->levelIconIndex(sender.value(QStringLiteral("level")).toUInt()));

    const QMap<int, QVariant>& p = data.properties;
    QVariantMap map;
    map.insert(QStringLiteral("fullText"), p.value(0));
    map.insert(QStringLiteral("textFont"), p.value(1));
    // Only the low 24 bits are kept, padded to six hex digits: 0xff102030 gives "#102030", and
    // 0x0000ff would give "#0000ff".
    map.insert(QStringLiteral("textColor"),
               QStringLiteral("#%1").arg(p.value(2).toUInt() & 0xffffffu, 6, 16, QLatin1Char('0')));
    map.insert(QStringLiteral("senderProp"), sender);
    map.insert(QStringLiteral("subType"), p.value(5));
    map.insert(QStringLiteral("iconPath"), p.value(9));
    map.insert(QStringLiteral("senderNickColor"), p.value(10));
    map.insert(QStringLiteral("bubbleInfo"), bubble);
    map.insert(QStringLiteral("bubbleId"), p.value(11));
    map.insert(QStringLiteral("msgNickName"), p.value(15));
    map.insert(QStringLiteral("sendTime"), p.value(17));
    map.insert(QStringLiteral("customNick"), p.value(19));
    map.insert(QStringLiteral("isRoleVisible"), p.value(21));
    map.insert(QStringLiteral("uid"),
               double(QString::fromStdWString(bag->value(L"uid")).toULongLong()));
    // The text must match the chat object's exactly, trailing comma included, or the equality
    // check before timing fails.
    map.insert(QStringLiteral("keysDesc"),
               QStringLiteral("fullText,textFont,textColor,senderProp,subType,iconPath,"
                              "senderNickColor,bubbleInfo,bubbleId,msgNickName,sendTime,"
                              "customNick,isRoleVisible,"));
    map.insert(QStringLiteral("msgType"), data.msgType);
    // The descriptions are picked by the part's position, not by its type; this matches the three
    // parts that makeSetup builds, in that order.
    static const char* const typeDescs[] = {"planTextType", "smileType", "userNickLinkType"};
    QVariantList parts;
    for (int i = 0; i < data.items.size(); ++i) {
        const LumoMessageItem& item = data.items.at(i);
        QVariantMap properties;
        for (auto it = item.properties.cbegin(); it != item.properties.cend(); ++it)
            properties.insert(QString::number(it.key()), it.value());
        parts.append(QVariantMap{{QStringLiteral("type"), item.type},
                                 {QStringLiteral("typeDesc"), QString::fromLatin1(typeDescs[i])},
                                 {QStringLiteral("data"), item.data},
                                 {QStringLiteral("propertys"), properties}});
    }
    map.insert(QStringLiteral("compositeMsg"), parts);
    return map;
}

struct Setup {
    QTemporaryDir folder;
    client::testing::Client client;
    client::testing::ChatServices chat;
    std::unique_ptr<LumoChannelMessage> message;
    std::unique_ptr<HashBag> bag;
    LumoMessageData data;
};

std::unique_ptr<Setup> makeSetup() {
    bench::ensureApplication();
    auto s = std::make_unique<Setup>();
    s->client = client::testing::ClientBuilder().channel(88001).me(50001).install();
    s->chat = client::testing::installChatServices();
    s->chat.miscInfo->icons[23] = 9;
    // The cache lives in the temporary folder, so the bubble list written below goes away with it.
    kzutility::testing::setCachePath(s->folder.filePath("cache").toStdWString());
    const QString list = LumoChannelBubble::cacheFilePath();
    // The cache folder is new, so its path must be made before the list file can be opened for
    // writing.
    QDir().mkpath(QFileInfo(list).absolutePath());
    QFile file(list);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"code":0,"data":{"bubbleDtos":[{"id":7,"name":"rose","price":12,)"
               R"("imageUrl":"https://img.example/b/7.png","margins":"4,4,4,4","vip":true}]}})");
    file.close();
    s->message = std::make_unique<LumoChannelMessage>(nullptr, ::getComRoot());
    // The list file is written before the message and its bubble are made and initialised; bubble
    // id 7 in it is the one that property 11 names.
    s->message->bubble()->init();

    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (const Field& field : kSender)
        values.emplace_back(field.name, field.value);
    // The bag is built from the same table that handBuilt reads, so both builders see identical
    // values.
    s->bag = std::make_unique<HashBag>(std::move(values));
    LumoMessageData& d = s->data;
    d.msgType = 1;
    d.properties = {
        {0, QStringLiteral("hello everyone, the show starts at eight")},
        {1, QStringLiteral("SimSun,12,-1,5,50,0,0,0,0,0")},
        {2, 0xff102030u},
        {3, QVariant::fromValue(IPropBagPtr(s->bag.get()))},
        {5, 0},
        {9, QStringLiteral("skin/icons/role150.png")},
        {10, QStringLiteral("#ff3366")},
        {11, 7u},
        {15, QStringLiteral("Morning Lark")},
        {17, qlonglong(1700000000123)},
        {19, QString()},
        {21, true},
    };
    d.items = {
        {0, QStringLiteral("hello everyone, the show starts at eight"), {{1, 0}}},
        {6, QStringLiteral("/smile"), {{2, QStringLiteral("smile.gif")}, {3, 24}}},
        {4, QStringLiteral("Morning Lark"), {{4, 50012345678.0}}},
    };
    return s;
}

void BM_MessageToMap_vsHandBuiltMap(benchmark::State& state) {
    const std::unique_ptr<Setup> s = makeSetup();
    const QVariantMap bubble = s->message->bubble()->bubbleInfo(7);
    IKZComRoot* root = ::getComRoot();
    // Timing runs only when both builders produce equal maps from a non-empty bubble, so the two
    // sides measure the same result.
    if (bubble.isEmpty() ||
        s->message->_messageToMap(s->data) != handBuilt(s->data, s->bag.get(), root, bubble)) {
        state.SkipWithError("the two maps differ");
        return;
    }
    // Each timed batch builds 200 maps per side.
    bench::sideBySide(
        state, 200, [&] { benchmark::DoNotOptimize(s->message->_messageToMap(s->data)); },
        [&] { benchmark::DoNotOptimize(handBuilt(s->data, s->bag.get(), root, bubble)); });
    s->message.reset();
    client::testing::reset();
}
BENCHMARK(BM_MessageToMap_vsHandBuiltMap)->UseManualTime();

}  // namespace
