// A member's context menu as a page opens it through "LegacyUI", next to building the web
// pop-up menu alone: getUserContextMenuWithReportUser over a native menu of 30 actions (one
// sub-menu of 10, a "speakermenu" widget) makes the native menu in the stand-in client,
// wraps it, lists its actions, adds the report item and builds the web menu; the bound is
// Quarn2WebMenuBuilder::createMenu of the same item list, built beforehand. Between rounds
// (not timed) the web menus of both sides are deleted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSharedPointer>
#include <memory>
#include <vector>

#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "client/testing.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenubuilder.h"

namespace {

namespace ct = client::testing;

constexpr uint64_t kMe = 50001;
constexpr uint64_t kMember = 50002;
constexpr int kBatch = 4;

std::vector<ct::MenuEntry> nativeEntries() {
    std::vector<ct::MenuEntry> entries;
    const auto plain = [](const QString& name) {
        ct::MenuEntry e;
        e.name = name;
        e.text = QStringLiteral("Item ") + name;
        return e;
    };
    for (int i = 0; i < 9; ++i)
        entries.push_back(plain(QStringLiteral("first%1").arg(i)));
    ct::MenuEntry speaker;
    speaker.widgetName = QStringLiteral("speakermenu");
    entries.push_back(speaker);
    ct::MenuEntry more = plain(QStringLiteral("more"));
    for (int i = 0; i < 10; ++i)
        more.subMenu.push_back(plain(QStringLiteral("sub%1").arg(i)));
    entries.push_back(more);
    for (int i = 0; i < 9; ++i)
        entries.push_back(plain(QStringLiteral("last%1").arg(i)));
    return entries;
}

void deletePosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_MemberMenu_vsWebMenuOfTheSameList(benchmark::State& state) {
    // The web menus are widgets: they need a widget application.
    bench::ensureApplication();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("a plain application came first: run this benchmark alone");
        return;
    }
    ct::Client client = ct::ClientBuilder()
                            .channel(88001)
                            .subChannel(88002)
                            .users({{kMe, L"Morning Lark"}, {kMember, L"Evening Owl"}})
                            .me(kMe)
                            .install();
    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    window->menuEntries = nativeEntries();
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
    QObject channel;
    auto ui = std::make_unique<LumoChannelLegacyUI>(&channel, ::getComRoot());

    // The bound's list: the native actions with the report item before the speaker.
    QVariantList items =
        ui->getUserContextMenuWithReportUser(kMember, "Evening Owl", 0)->getActions();
    items.insert(9, QVariantMap{{"name", "reportUser"},
                                {"text", QString::fromUtf8("举报该用户")},
                                {"visible", true},
                                {"enabled", true}});
    std::vector<MenuForWeb::Quarn2WebMenu*> bounds;
    bench::sideBySideRounds(
        state, kBatch,
        [&](size_t) {
            benchmark::DoNotOptimize(
                ui->getUserContextMenuWithReportUser(kMember, "Evening Owl", 0).data());
        },
        [&](size_t) {
            bounds.push_back(MenuForWeb::Quarn2WebMenuBuilder::instance()->createMenu(
                kMember, QStringLiteral("LumoCefMenu"), items));
        },
        [&](size_t) {
            for (MenuForWeb::Quarn2WebMenu* menu : bounds)
                delete menu;
            bounds.clear();
            window->calls.clear();
            client.users->subSidFlags.clear();
            deletePosted();
        });
    ui.reset();
    deletePosted();
    ct::reset();
}
BENCHMARK(BM_MemberMenu_vsWebMenuOfTheSameList)->UseManualTime();

}  // namespace
