// The messaging side the channel needs: echo lines and the native menu wrapper.
#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>

#include "client/testing.h"
#include "gexfw/menu.h"
#include "roomweb/messaging/echomessage.h"
#include "roomweb/messaging/lumochannellegacymenu.h"
#include "tests/support/clientfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using EchoMessage = ClientTest;

TEST_F(EchoMessage, GoesToTheMessageListAsAnEchoRecord) {
    client.messages->answer = 7;
    EXPECT_EQ(appendEchoMessage(client.messages.get(), QString::fromUtf8("只能关注他人！")), 7);
    // The list records one call, with 8 in front of the text.
    EXPECT_EQ(client.messages->calls.calls(),
              QStringList{QString::fromUtf8("appendEchoMessage(8,只能关注他人！)")});
    // With no message list there is nothing to append to, and the result is a null value.
    EXPECT_TRUE(appendEchoMessage(nullptr, "x").isNull());
}

TEST(LegacyMenu, OwnsTheNativeMenuAndTriggersItsActionsByName) {
    auto* native = new GexMenu;
    // The attribute is set first so that the next check can show the wrapper clearing it.
    native->setAttribute(Qt::WA_DeleteOnClose, true);
    QAction* join = native->addAction("Join");
    join->setObjectName("joinSubChannel");
    QMenu* sub = native->addMenu("More");
    QAction* deep = sub->addAction("Deep");
    deep->setObjectName("deepAction");
    int joins = 0;
    int deeps = 0;
    QObject::connect(join, &QAction::triggered, [&] { ++joins; });
    QObject::connect(deep, &QAction::triggered, [&] { ++deeps; });
    QPointer<GexMenu> held = native;
    {
        LumoChannelLegacyMenu menu("TreeFolderContextMenu", {{"sid", 5}}, native);
        EXPECT_FALSE(native->testAttribute(Qt::WA_DeleteOnClose));
        // Actions are found by object name anywhere in the menu, including inside the "More"
        // submenu. Unknown or empty names trigger nothing.
        menu.triggerAction("joinSubChannel");
        menu.triggerAction("deepAction");
        menu.triggerAction("unknown");
        menu.triggerAction("");
        EXPECT_EQ(joins, 1);
        EXPECT_EQ(deeps, 1);
    }
    // Once the wrapper goes out of scope, the native menu has been deleted with it.
    EXPECT_TRUE(held.isNull());
}

}  // namespace
