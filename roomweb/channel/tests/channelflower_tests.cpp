// The flower button, its marker file and notice lines; the on-air card's photos; the
// channel category names.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "gexfw/framewindow.h"
#include "roomweb/channel/channelcategory.h"
#include "roomweb/channel/lumochannelflower.h"
#include "roomweb/channel/lumoonaircard.h"
#include "roomweb/channel/tests/addonsfixture.h"

namespace {

namespace ct = client::testing;

class FlowerTest : public AddonTest {
protected:
    std::unique_ptr<LumoChannelFlower> flower =
        std::make_unique<LumoChannelFlower>(channel.get(), getComRoot());
    // The marker lies under the fixture's folder; the tests only check that needOverWarn creates
    // this file and removeLocalThemeConfig deletes it.
    QString markerFile() const { return dir.filePath("business/entgiftflw/50001.cfg"); }
};

// Two init calls must give exactly one newItem request and one item; the second call only logs
// "boxItem already init." and repeats no setup.
TEST_F(FlowerTest, TheButtonIsSetUpOnce) {
    flower->initGiftFlwBoxItem();
    flower->initGiftFlwBoxItem();
    // The item's setters are recorded in call order, so changing the order in which the flower
    // sets icon, tip, name, text and order breaks this list.
    EXPECT_EQ(addons.boxEx->calls.calls(), QStringList{"newItem(1000,1100)"});
    ASSERT_EQ(addons.boxEx->items.size(), 1u);
    ct::AddonBoxItem& item = *addons.boxEx->items.front();
    EXPECT_EQ(item.objectName(), "flowerItem");
    EXPECT_EQ(item.calls.calls(),
              (QStringList{"icon(:/theme/quarn2/img/flower/flower_boxicon.png)",
                           "tip(click for sending, right click for setting)",
                           "name(FlowerSendAndSet)", "text(Send Flower)", "order(100)"}));
    EXPECT_TRUE(log.contains("insert channelAddonItem"));
    EXPECT_TRUE(log.contains("boxItem already init."));
}

// Without a button the next call tries again; without the box nothing is asked.
TEST_F(FlowerTest, NoButtonNoBox) {
    // With makesItems false the box hands out no item, so the flower logs and stays unset; the
    // next call asks again, giving two newItem requests in all but only one item.
    addons.boxEx->makesItems = false;
    flower->initGiftFlwBoxItem();
    EXPECT_TRUE(log.contains("boxItem is null"));
    addons.boxEx->makesItems = true;
    flower->initGiftFlwBoxItem();
    EXPECT_EQ(addons.boxEx->calls.calls().size(), 2);
    EXPECT_EQ(addons.boxEx->items.size(), 1u);

    // Unregistering the box interface makes a fresh flower find no box, so its init must not add a
    // third request.
    ct::setServiceInterface("com.lumo.channelserviceex", kz_interface_id<ILumoAddonBoxEx>::text(),
                            nullptr);
    auto second = std::make_unique<LumoChannelFlower>(channel.get(), getComRoot());
    second->initGiftFlwBoxItem();
    EXPECT_EQ(addons.boxEx->calls.calls().size(), 2);
}

// A click or right click hides the box and tells pages, once per press.
TEST_F(FlowerTest, PressesHideTheBoxAndReachPages) {
    // Each row drives one kind of press; the box window is shown again at the start of each row so
    // that each press's hide is seen on its own.
    struct Row {
        const char* name;
        bool right;
    };
    const Row rows[] = {{"click", false}, {"right click", true}};
    GexFrameWindow box;
    // The flower reaches the box's window through addons.box->window; pointing it at a real frame
    // window lets the test see the hide.
    addons.box->window = &box;
    flower->initGiftFlwBoxItem();
    ct::AddonBoxItem& item = *addons.boxEx->items.front();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        box.show();
        // The spies are made inside the loop, so each row counts only its own emissions: one
        // signal for its press kind and none for the other.
        QSignalSpy clicked(flower.get(), &LumoChannelFlower::channelFlowerItemClicked);
        QSignalSpy rightClicked(flower.get(), &LumoChannelFlower::channelFlowerItemRightClicked);
        row.right ? item.rightClick() : item.click();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(clicked.size(), row.right ? 0 : 1);
        EXPECT_EQ(rightClicked.size(), row.right ? 1 : 0);
    }
    // With no window to hide, a click must still emit channelFlowerItemClicked.
    addons.box->window = nullptr;
    QSignalSpy clicked(flower.get(), &LumoChannelFlower::channelFlowerItemClicked);
    item.click();
    EXPECT_EQ(clicked.size(), 1) << "without the box's window pages still hear it";
}

// The warning is due once per user until the marker file is removed.
TEST_F(FlowerTest, TheMarkerFileDecidesTheWarning) {
    // Run before any marker exists: it must not fail, and the first needOverWarn must still return
    // true.
    flower->removeLocalThemeConfig();  // nothing made yet: nothing to remove
    // The first query creates the marker and returns true; every later query sees the file and
    // returns false.
    EXPECT_TRUE(flower->needOverWarn());
    EXPECT_TRUE(QFile::exists(markerFile()));
    EXPECT_FALSE(flower->needOverWarn());
    // A second object over the same folder sees the same file, so the state lives on disk and not
    // in the object.
    auto other = std::make_unique<LumoChannelFlower>(channel.get(), getComRoot());
    EXPECT_FALSE(other->needOverWarn()) << "the file is the user's, not the object's";
    flower->removeLocalThemeConfig();
    EXPECT_FALSE(QFile::exists(markerFile()));
    EXPECT_TRUE(flower->needOverWarn());
}

// A marker that cannot be made is no warning.
TEST_F(FlowerTest, AMarkerThatCannotBeMadeGivesFalse) {
    // A plain file named "business" blocks making the marker's folder; needOverWarn then returns
    // false on every call, not true once.
    ASSERT_TRUE(writeFile(dir.filePath("business"), "a file where the folder would be"));
    EXPECT_FALSE(flower->needOverWarn());
    EXPECT_FALSE(flower->needOverWarn());
}

TEST_F(FlowerTest, MessagesBecomeEchoLinesInTheChat) {
    // The text holds a non-ASCII character to check that it reaches the message list unchanged, as
    // an echo line of kind 8.
    flower->flowerMessage(QStringLiteral("Roses for \u4f60"));
    EXPECT_EQ(client.messages->calls.calls(),
              QStringList{QStringLiteral("appendEchoMessage(8,Roses for \u4f60)")});
    // With the message list unregistered, flowerMessage drops the text and calls nothing.
    ct::setServiceInterface("com.lumo.channelservice",
                            kz_interface_id<ILumoChannelMessageList>::text(), nullptr);
    flower->flowerMessage(QStringLiteral("lost"));
    EXPECT_EQ(client.messages->calls.calls().size(), 1);
}

class OnAirCardTest : public AddonTest {
protected:
    std::unique_ptr<LumoOnAirCard> card =
        std::make_unique<LumoOnAirCard>(channel.get(), getComRoot());
};

// queryInfo passes the id on with a second argument of 0 and returns true; with the card's data
// gone, or the card interface unregistered, it returns false and records no call.
TEST_F(OnAirCardTest, QueriesGoToTheCardWhileItExists) {
    EXPECT_TRUE(card->queryInfo(5));
    EXPECT_EQ(addons.card->data->calls.calls(), QStringList{"query(5,0)"});
    addons.card->data = nullptr;
    EXPECT_FALSE(card->queryInfo(6));
    ct::setServiceInterface("com.lumo.channelservice", kz_interface_id<ILumoOnAirCard>::text(),
                            nullptr);
    EXPECT_FALSE(card->queryInfo(7));
}

// The card's photos reach pages once per update, for users with 32-bit ids.
TEST_F(OnAirCardTest, PhotosAreRelayedToPages) {
    ct::OnAirCardData& data = *addons.card->data;
    // Connecting twice must leave one connection, so one update gives one photoUpdated.
    card->connectPhotoSignal();
    card->connectPhotoSignal();
    const char* signal = SIGNAL(multiPhotoUpdated(UID_T, const QStringList&));
    EXPECT_EQ(data.connections(signal), 1);
    QSignalSpy updated(card.get(), &LumoOnAirCard::photoUpdated);
    data.updatePhotos(7, {"http://p/1.jpg", "http://p/2.jpg"});
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0][0].toUInt(), 7u);
    EXPECT_EQ(updated[0][1].toStringList(), (QStringList{"http://p/1.jpg", "http://p/2.jpg"}));
    // 0xFFFFFFFF, the largest 32-bit id, is still relayed even with an empty list; 0x100000000,
    // one past it, is dropped and logged with its decimal id.
    data.updatePhotos(0xFFFFFFFFull, {});
    EXPECT_EQ(updated.size(), 2);
    data.updatePhotos(0x100000000ull, {"http://p/3.jpg"});
    EXPECT_EQ(updated.size(), 2);
    EXPECT_TRUE(log.contains("photos of a uid beyond 32 bits dropped, uid = 4294967296"));
    // Destroying the card must break its connection to the data's signal.
    card.reset();
    EXPECT_EQ(data.connections(signal), 0);
}

// Numbers 0 to 6 have their own names, except 2, which is "other"; 7 and -1 lie outside and also
// give "other".
TEST(ChannelCategory, NamesByNumber) {
    // clang-format off
    const struct { int category; const char* text; } rows[] = {
        {0, "game"}, {1, "fun"}, {2, "other"}, {3, "education"}, {4, "financial"},
        {5, "interactions"}, {6, "yuezhan"}, {7, "other"}, {-1, "other"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        EXPECT_EQ(channelCategoryText(row.category), row.text);
    }
}

}  // namespace
