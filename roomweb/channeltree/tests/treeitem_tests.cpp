// The items' display texts and whether a folder may open by itself.
#include <gtest/gtest.h>

#include "kzbase/testing.h"
#include "roomweb/channeltree/lumochanneltreeitem.h"
#include "tests/support/clientfixture.h"

namespace {

using client::testing::make;
using client::testing::PropBag;

// User text comes from strNickname: with no bag or no nickname it is the loading text, line breaks
// and the override become spaces, an empty nickname shows a fixed six-character text, and
// characters beyond the basic plane pass through as surrogate pairs.
TEST(TreeItemTextTest, UserTexts) {
    const QString loading = QStringLiteral("Lumo-loading..");
    // clang-format off
    const struct {
        const char* name;
        bool bag;
        bool nick;
        std::wstring nickname;
        QString text;
    } rows[] = {
        {"no bag", false, false, L"", loading},
        {"no nickname in the bag", true, false, L"", loading},
        {"a plain nickname", true, true, L"Night Jar", QStringLiteral("Night Jar")},
        {"line breaks and an override become spaces", true, true, L"a\nb\u202ec",
         QStringLiteral("a b c")},
        {"an empty nickname", true, true, L"", QString(6, QChar(0xFFE7))},
        {"units beyond the basic plane", true, true, L"\U0001F600x",
         QString::fromUtf16(u"\U0001F600x")},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // When the row has no bag, the comptr stays empty and text() gets a null bag.
        comptr<PropBag> bag;
        if (row.bag) {
            bag = make<PropBag>();
            if (row.nick)
                bag->setString(L"strNickname", row.nickname);
        }
        EXPECT_EQ(LumoChannelTreeNodeItem::text(bag.get()), row.text);
    }
}

// A strNickname stored as a number reads as no text: text() returns the default user text and logs
// one line with an empty value at level 1.
TEST(TreeItemTextTest, ANicknameThatIsNoTextIsLoggedAndShownAsTheDefault) {
    LogCapture log;
    comptr<PropBag> bag = make<PropBag>();
    bag->setUInt32(L"strNickname", 5);
    EXPECT_EQ(LumoChannelTreeNodeItem::text(bag.get()), "Lumo_User");
    const auto lines = log.find("nickname empty: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), "nickname empty: ");
    EXPECT_EQ(lines[0].tag, "RoomwebTree");
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].function, "LumoChannelTreeNodeItem::text");
}

// Folder text comes from strName: with no bag or no name it is an empty QString, and a tab or a
// line separator becomes a space.
TEST(TreeItemTextTest, FolderTexts) {
    // clang-format off
    const struct { const char* name; bool bag; bool named; std::wstring value; QString text; } rows[] = {
        {"no bag", false, false, L"", QString()},
        {"no name", true, false, L"", QString()},
        {"a name", true, true, L"Lobby", QStringLiteral("Lobby")},
        {"a tab and a separator", true, true, L"a\tb\u2028", QStringLiteral("a b ")},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        comptr<PropBag> bag;
        if (row.bag) {
            bag = make<PropBag>();
            if (row.named)
                bag->setString(L"strName", row.value);
        }
        EXPECT_EQ(LumoChannelTreeFolderItem::text(bag.get()), row.text);
    }
}

// A root built from a text shows that text, holds no bag and may expand.
TEST(TreeItemTextTest, TheRootShowsItsOwnText) {
    LumoChannelTreeItem root(QStringLiteral("DummyRoot"), 0, 3, 0);
    EXPECT_EQ(root.text(), "DummyRoot");
    EXPECT_TRUE(root.canExpand());
    EXPECT_EQ(root.bag().get(), nullptr);
}

class FolderExpandTest : public ClientTest {};

// relatedChannelAnswer sets the channel the user list names as related; a charge sub-channel may
// open only when it is the current or the related one, and a folder with no bag counts as a plain
// one.
TEST_F(FolderExpandTest, WhichFoldersMayOpenByThemselves) {
    client.users->relatedChannelAnswer = 88010;
    // clang-format off
    const struct { const char* name; UID_T sid; bool bag; bool charge; bool expected; } rows[] = {
        {"the current sub-channel", kSubSid, true, true, true},
        {"the related channel", 88010, true, true, true},
        {"a plain sub-channel", 88011, true, false, true},
        {"a charge sub-channel", 88012, true, true, false},
        {"a sub-channel without a bag", 88013, false, false, true},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        comptr<PropBag> bag;
        if (row.bag) {
            bag = make<PropBag>();
            bag->setBool(L"bIsChargeCh", row.charge);
        }
        LumoChannelTreeFolderItem* folder =
            LumoChannelTreeFolderItem::create(row.sid, bag.get(), kSid);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->canExpand(), row.expected);
        folder->release();
    }
    // Each question asks the client's user list with the current sub-channel.
    const std::vector<uint32_t> asked = client.users->relatedChannelQueries.calls();
    // Five folders but four queries, each passing the current sub-channel, so one case is decided
    // without asking.
    EXPECT_EQ(asked, std::vector<uint32_t>(4, kSubSid));
}

TEST_F(FolderExpandTest, WithoutTheUserListOnlyTheCurrentSubChannelMayOpen) {
    // Without the user list, 88011 with no bag may not open, unlike 88013 above, while the current
    // sub-channel still may.
    client::testing::setServiceInterface("com.lumo.channelservice", "ILumoChannelUserList_UUID",
                                         nullptr);
    for (UID_T sid : {UID_T(kSubSid), UID_T(88011)}) {
        LumoChannelTreeFolderItem* folder = LumoChannelTreeFolderItem::create(sid, {}, kSid);
        EXPECT_EQ(folder->canExpand(), sid == kSubSid) << sid;
        folder->release();
    }
}

// isTopChannel compares the whole 64-bit sid with kSid, so a sid with its high half set is a plain
// sub-channel; the top channel's order is 2147483647 whatever dwSubChannelOrder says.
TEST_F(FolderExpandTest, TheTopChannelIsKnownByItsSid) {
    comptr<PropBag> bag = make<PropBag>();
    bag->setUInt32(L"dwSubChannelOrder", 7);
    // clang-format off
    const struct { UID_T sid; bool top; uint32_t order; } rows[] = {
        {kSid, true, 2147483647},
        {kSubSid, false, 7},
        {(UID_T(1) << 32) | kSid, false, 7},  // the high half must be 0
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sid);
        LumoChannelTreeFolderItem* folder =
            LumoChannelTreeFolderItem::create(row.sid, bag.get(), kSid);
        EXPECT_EQ(folder->isTopChannel(), row.top);
        EXPECT_EQ(folder->order(), row.order);
        EXPECT_EQ(folder->flags(), uint32_t(LumoChannelTreeItem::FolderFlag));
        folder->release();
    }
    // Once every folder is released, the bag's count is back to 1, the test's own reference.
    EXPECT_EQ(bag->refCount(), 1u);
}

}  // namespace
