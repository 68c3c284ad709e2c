// The module lists with modules of their own: three logic modules (the second can be made
// to throw in its constructor) and one UI module, registered at load like the real ones.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kzbase/testing.h"
#include "roomweb/core/moduleregistration.h"
#include "roomweb/friend/module/moduleinstantiation.h"
#include "tests/support/logcapture.h"

namespace {

// What the modules did, in order: "create A", "start A", "stop A", "destroy A".
std::vector<std::string> g_events;
// When set, nameUnlessMissing throws while ModuleB's member initializer runs, so the Module base
// is never built and no "create B" is recorded; the fixture resets it to false before every test.
bool g_throwInB = false;
// Bumped by each Module constructor and never reset, so serials keep growing across tests; a
// module rebuilt after an unload always gets a serial different from the one it replaced.
int g_made = 0;

// Base of the test modules: construction and destruction are recorded in g_events under the
// module's name, and the start/stop hooks read that same name.
struct Module {
    explicit Module(const char* name) : name(name), serial(++g_made) {
        g_events.push_back(std::string("create ") + name);
    }
    ~Module() { g_events.push_back(std::string("destroy ") + this->name); }
    std::string name;
    int serial;
};
struct ModuleA : Module {
    ModuleA() : Module("A") {}
};
// Throws before anything of it exists, as a module whose client service is missing.
const char* nameUnlessMissing(const char* name) {
    // The argument to Module's constructor is evaluated first, so this throw happens before any
    // part of ModuleB exists and no destructor runs for it.
    if (g_throwInB)
        throw std::runtime_error("no ticket service");
    return name;
}
struct ModuleB : Module {
    ModuleB() : Module(nameUnlessMissing("B")) {}
};
struct ModuleC : Module {
    ModuleC() : Module("C") {}
};
struct ModuleU : Module {
    ModuleU() : Module("U") {}
};

// The holder type under test; its static module() hands out the instance it owns and throws once
// there is none.
template <typename M>
using Holder = lib::ModuleInstantiation<M, mf::ModuleCommander>;

}  // namespace

// Each module's holder also notes its start and stop.
template <typename M>
struct NotingSteps {
    // Hooks called as a holder starts or stops its module; they append "start X" and "stop X", so
    // g_events shows where starting falls relative to creation.
    static void started(M& m) { g_events.push_back("start " + m.name); }
    static void stopping(M& m) { g_events.push_back("stop " + m.name); }
};
// One specialization per test module attaches the recording hooks above, which is how start and
// stop reach g_events.
template <>
struct mf::ModuleSteps<ModuleA> : NotingSteps<ModuleA> {};
template <>
struct mf::ModuleSteps<ModuleB> : NotingSteps<ModuleB> {};
template <>
struct mf::ModuleSteps<ModuleC> : NotingSteps<ModuleC> {};
template <>
struct mf::ModuleSteps<ModuleU> : NotingSteps<ModuleU> {};

namespace {

// In list order, as the library's own holders are.
Holder<ModuleA> g_holderA(&mf::logicModules);
// Registered in declaration order after A, so the logic list holds A, B, C in that order; the load
// and unload expectations below depend on it.
Holder<ModuleB> g_holderB(&mf::logicModules);
Holder<ModuleC> g_holderC(&mf::logicModules);
// The only holder these tests put in the UI list, which is why a second holder makes its size 2.
Holder<ModuleU> g_holderU(&mf::uiModules);

class ModulesTest : public ::testing::Test {
protected:
    ModulesTest() {
        // The globals outlive each test, so the events and the throw switch are reset here.
        g_events.clear();
        g_throwInB = false;
    }
    // Every test ends unloaded; tests that already called unLoad show that a second call is
    // harmless.
    ~ModulesTest() override { mf::ModulesManager::unLoad(); }

    // Gathers the log lines written while the test runs; texts(), lines() and find() read from it.
    LogCapture log;
};

// Builds an expected event list from string literals so it compares directly with g_events.
std::vector<std::string> events(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TEST_F(ModulesTest, LoadCreatesEveryModuleOfAListBeforeStartingAnyThenTheNextList) {
    // Expected order: every logic module is created before any is started, and only then is the UI
    // list created and started; the log shows the service list loading before both.
    mf::ModulesManager::load();
    EXPECT_EQ(g_events, events({"create A", "create B", "create C", "start A", "start B", "start C",
                                "create U", "start U"}));
    EXPECT_TRUE(mf::logicModules().isLoaded());
    EXPECT_TRUE(mf::uiModules().isLoaded());
    EXPECT_EQ(Holder<ModuleB>::module().name, "B");
    const std::vector<std::string> texts = log.texts();
    const std::vector<std::string> expected = {"entrance", "service Modules Loaded!",
                                               "entrance", "Logic Modules Loaded!",
                                               "entrance", "UI Modules Loaded!"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(log.lines().front().function, "mf::ModuleCommander::load");
    EXPECT_EQ(log.lines().back().function, "mf::ModulesManager::load");
    EXPECT_EQ(log.lines().back().tag, "RazaRuzizid");
}

TEST_F(ModulesTest, StopAloneLeavesEveryModuleMadeAndStarted) {
    mf::ModulesManager::load();
    // Cleared so the checks below see only what stop() itself does.
    g_events.clear();
    kzbase::testing::clearLog();
    // stop() only writes one line per list, UI then logic then service, and leaves every module
    // existing and started.
    mf::ModulesManager::stop();
    EXPECT_TRUE(g_events.empty());
    const std::vector<std::string> expected = {"UI Modules stop!", "Logic Modules stop!",
                                               "service Modules stop!"};
    EXPECT_EQ(log.texts(), expected);
    EXPECT_EQ(Holder<ModuleA>::module().name, "A");
    // They were still started: unloading stops them, the lists in reverse order.
    mf::ModulesManager::unLoad();
    // Unloading goes through the lists in reverse, UI first, and within a list stops every module
    // before destroying any.
    EXPECT_EQ(g_events, events({"stop U", "destroy U", "stop A", "stop B", "stop C", "destroy A",
                                "destroy B", "destroy C"}));
}

TEST_F(ModulesTest, ModuleAfterUnloadThrowsAndLogsWithEightFullWidthMarks) {
    mf::ModulesManager::load();
    mf::ModulesManager::unLoad();
    EXPECT_FALSE(mf::logicModules().isLoaded());
    kzbase::testing::clearLog();
    try {
        // After unLoad the holder has no module, so module() throws and writes exactly one error
        // line at level 1.
        Holder<ModuleA>::module();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Referenced Module Is Invalid!");
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "MakeFriendError");
    EXPECT_EQ(log.lines()[0].level, 1);
    EXPECT_EQ(log.texts()[0], "！！！！！！！！Referenced Module Is Invalid!");
}

TEST_F(ModulesTest, LoadUnloadLoadGivesFreshModules) {
    mf::ModulesManager::load();
    const int first = Holder<ModuleC>::module().serial;
    mf::ModulesManager::unLoad();
    mf::ModulesManager::load();
    // A different serial proves unLoad then load built a new C rather than reusing the old one.
    EXPECT_NE(Holder<ModuleC>::module().serial, first);
    EXPECT_EQ(g_events.back(), "start U");
}

TEST_F(ModulesTest, SecondLoadKeepsTheModulesItHas) {
    mf::ModulesManager::load();
    const int serial = Holder<ModuleA>::module().serial;
    g_events.clear();
    // Loading while already loaded makes nothing and starts nothing; A keeps its serial.
    mf::ModulesManager::load();
    EXPECT_TRUE(g_events.empty()) << "nothing made, nothing started again";
    EXPECT_EQ(Holder<ModuleA>::module().serial, serial);
}

TEST_F(ModulesTest, ThrowingConstructorEndsItsListsLoadWithOneLogLine) {
    g_throwInB = true;
    mf::ModulesManager::load();
    // Only A was created before B threw; B's throw ends the logic list's load, so the UI list is
    // never loaded either.
    EXPECT_EQ(g_events, events({"create A"})) << "B threw; C, U never made; none started";
    EXPECT_FALSE(mf::logicModules().isLoaded());
    EXPECT_FALSE(mf::uiModules().isLoaded());
    // The service list loads before the logic list, so B's failure leaves it loaded.
    EXPECT_TRUE(mf::serviceModules().isLoaded());
    const std::vector<kzbase::testing::LogLine> lines = log.find("load exception");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), "！！！！！！！！load exception: no ticket service");
    EXPECT_FALSE(log.contains("Logic Modules Loaded!"));
    // B's holder has no module, while A, made before the throw, is still served.
    EXPECT_THROW(Holder<ModuleB>::module(), std::runtime_error);
    EXPECT_EQ(Holder<ModuleA>::module().name, "A");
    g_events.clear();
    mf::ModulesManager::unLoad();
    // A was created but never started, so unloading destroys it without a "stop A".
    EXPECT_EQ(g_events, events({"destroy A"})) << "never started, so never stopped";
}

TEST_F(ModulesTest, HoldersLeaveTheirListsWhenTheLibraryLetsGoAndComeBackInOrder) {
    const std::vector<mf::ModuleHolder*> before = mf::logicModules().holders();
    ASSERT_EQ(before.size(), 3u);
    // takeBackAll empties every list, the service list included.
    lumo::ModuleRegistration::takeBackAll();
    EXPECT_TRUE(mf::logicModules().holders().empty());
    EXPECT_TRUE(mf::serviceModules().holders().empty());
    // setUpAll registers the holders again in their original order; the service list regains its
    // one holder.
    lumo::ModuleRegistration::setUpAll();
    EXPECT_EQ(mf::logicModules().holders(), before);
    EXPECT_EQ(mf::serviceModules().holders().size(), 1u) << "the services manager";
}

// Empty module type whose holder lives only inside one test.
struct LocalModule {};

TEST_F(ModulesTest, AHolderGoingAwayLeavesItsListAndDeletesItsModule) {
    mf::ModuleCommander& list = mf::uiModules();
    {
        // Constructing the holder adds it to the UI list next to U's holder, taking the size from
        // 1 to 2.
        auto local = std::make_unique<lib::ModuleInstantiation<LocalModule, mf::ModuleCommander>>(
            &mf::uiModules);
        EXPECT_EQ(list.holders().size(), 2u);
        // create() makes the module directly, without a load.
        local->create();
        EXPECT_NO_THROW((lib::ModuleInstantiation<LocalModule, mf::ModuleCommander>::module()));
    }
    // Destroying the holder removes it from the list and deletes its module, so module() throws
    // afterwards.
    EXPECT_EQ(list.holders().size(), 1u);
    EXPECT_THROW((lib::ModuleInstantiation<LocalModule, mf::ModuleCommander>::module()),
                 std::runtime_error);
}

}  // namespace
