#include <gtest/gtest.h>

#include <QObject>

#include "client/testing.h"

namespace ct = client::testing;

namespace {

class ClientTest : public ::testing::Test {
protected:
    ~ClientTest() override { ct::resetClient(); }
    ct::Client client = ct::installClient();
};

TEST_F(ClientTest, RootAndManagerAnswerFromTheSameTable) {
    IKZComRoot* root = getComRoot();
    ASSERT_TRUE(root);
    comptr<IUnk> viaRoot, viaMgr, viaName;
    root->getService("com.lumo.channelservice", viaRoot);
    comMgr()->getService("com.lumo.channelservice", viaMgr);
    comMgr()->getServiceByName("com.lumo.channelservice", viaName);
    ASSERT_TRUE(viaRoot);
    EXPECT_EQ(viaRoot.get(), viaMgr.get());
    EXPECT_EQ(viaRoot.get(), viaName.get());

    IUnk* found = nullptr;
    EXPECT_EQ(root->queryService("com.lumo.channelservice", 0, &found), 0);
    ASSERT_EQ(found, viaRoot.get());
    found->Release();
    EXPECT_NE(root->queryService("com.lumo.none", 0, &found), 0);
    EXPECT_EQ(found, nullptr);

    ct::removeService("com.lumo.channelservice");
    comMgr()->getService("com.lumo.channelservice", viaMgr);
    EXPECT_FALSE(viaMgr);
}

TEST_F(ClientTest, BagsAnswerTypedValuesByNameId) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    NAME_ID nick = insert_name_id(L"strNickname");
    NAME_ID uid = insert_name_id(L"dwUid");
    NAME_ID raw = insert_name_id(L"strPluginExtent");
    bag->setString(L"strNickname", L"Mo").setUInt64(L"dwUid", 1ull << 40);
    bag->setRaw(L"strPluginExtent", std::string("\0\1", 2));
    EXPECT_EQ(bag->has(nick), 1);
    EXPECT_STREQ(bag->getString(nick), L"Mo");
    EXPECT_EQ(bag->getUInt64(uid), 1ull << 40);
    EXPECT_EQ(bag->getUInt32(uid), 0u) << "the low 32 bits";
    EXPECT_EQ(bag->getString(uid), nullptr);
    uint32_t length = 0;
    const uint8_t* bytes = bag->getRaw(raw, length);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(bytes[1], 1);
    bag->remove(L"strNickname");
    EXPECT_EQ(bag->has(nick), 0);
}

class Probe : public QObject {
    Q_OBJECT
public:
    QString text;
public slots:
    void on_tips(quint32 type, quint64 uid, QString t) {
        text = QString("%1 %2 %3").arg(type).arg(uid).arg(t);
    }
};

TEST_F(ClientTest, EventArgumentsAreConvertedToTheSlotsTypes) {
    Probe probe;
    client.debus->subscribe("ChannelService", "ChannelChatAntiTips", &probe, "on_tips");
    EXPECT_EQ(client.debus->fire("ChannelService", "ChannelChatAntiTips", {2, 70001, "stop"}), 1);
    EXPECT_EQ(probe.text, "2 70001 stop");
    EXPECT_EQ(client.debus->fire("ChannelService", "ChannelChatAntiTips", {2}), 0)
        << "a slot takes all arguments or none";
}

}  // namespace

#include "client_tests.moc"
