/*
 * Exercises LumoHostService's registration of a folder of resource packages. Once the packages are
 * registered, each page folder named with a host name becomes two local-resource origins, one with
 * a gamemode. prefix and one without. Other folder names are skipped with a log line. The service
 * keeps one registered folder: the same folder again succeeds without mapping twice, a different
 * one is refused, and a folder that fails is neither kept nor left registered. It also checks the
 * supported feature levels and the version read from the path of the loaded roomweb.dll module.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QFile>

#include "lumocefcore/testing.h"
#include "roomweb/app/lumohostservice.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

// Built from tests/data: a package of two page folders plus two whose names are no host
// names (one names the address 127.0.0.1), and a folder that holds only the asset package.
const QString kPackage = QStringLiteral(ROOMWEB_TEST_JSPACKAGE);
const QString kPartial = QStringLiteral(ROOMWEB_TEST_PARTIALPACKAGE);

using Mapping = QPair<QString, QString>;

class HostService : public ::testing::Test {
protected:
    LogCapture log;
};

TEST_F(HostService, SameFolderTwiceMapsOnceAnotherFolderIsRefused) {
    LumoHostService service;
    EXPECT_EQ(service.objectName(), "LumoHostService");
    ASSERT_TRUE(service.registerJsResource(kPackage));
    const QList<Mapping> mapped{
        {":/web/alpha/", "https://gamemode.alpha/"},
        {":/web/alpha/", "https://alpha/"},
        {":/web/beta.example/", "https://gamemode.beta.example/"},
        {":/web/beta.example/", "https://beta.example/"},
    };
    // For each folder, the gamemode. origin is mapped before the bare one.
    EXPECT_EQ(lt::mappedResources(), mapped);
    EXPECT_TRUE(QFile::exists(":/web/alpha/main.js")) << "both packages registered";
    EXPECT_TRUE(log.contains("skip, not a host name: x@evil.example"));
    EXPECT_TRUE(log.contains("skip, not a host name: 2130706433"));
    EXPECT_TRUE(log.contains(("register success, jsResourceDir=" + kPackage).toStdString()));

    EXPECT_TRUE(service.registerJsResource(kPackage));
    EXPECT_EQ(lt::mappedResources(), mapped) << "mapped only once";
    EXPECT_TRUE(log.contains(("already register: " + kPackage).toStdString()));

    // A different folder is refused, and the first one stays the registered folder.
    EXPECT_FALSE(service.registerJsResource(kPartial));
    EXPECT_TRUE(log.contains(
        ("already register, but not euqal, old=" + kPackage + ", new=" + kPartial).toStdString()));
    EXPECT_EQ(service.registeredDir(), kPackage);
}

TEST_F(HostService, AFailedFolderIsNeitherKeptNorLeftRegistered) {
    LumoHostService service;
    // Registering stops at the missing scripts package, and the asset package registered on the
    // way is unregistered again.
    EXPECT_FALSE(service.registerJsResource(kPartial)) << "its jspkg.rcc is missing";
    EXPECT_FALSE(QFile::exists(":/web/gamma/index.html")) << "its asset package is taken back";
    EXPECT_FALSE(service.registerJsResource(QStringLiteral("relative/folder")));
    EXPECT_FALSE(service.registerJsResource(QString()));
    EXPECT_TRUE(lt::mappedResources().isEmpty());
    EXPECT_TRUE(service.registeredDir().isEmpty());

    EXPECT_TRUE(service.registerJsResource(kPackage)) << "the right folder is still taken";
    EXPECT_EQ(lt::mappedResources().size(), 4);
}

TEST_F(HostService, FeatureLevelAndComponentVersion) {
    LumoHostService service;
    EXPECT_TRUE(service.isFeatureSupport(0));
    EXPECT_TRUE(service.isFeatureSupport(1));
    EXPECT_FALSE(service.isFeatureSupport(2));

    // Until a module answers to roomweb.dll, the version is empty and the miss is logged.
    EXPECT_EQ(service.getQuarnVersion(), "");
    EXPECT_TRUE(log.contains("not load roomweb.dll"));

    const auto roomweb = reinterpret_cast<HMODULE>(uintptr_t(0x7400));
    win32::testing::addModuleAlias("roomweb.dll", roomweb);
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\L\\com.lumo.quarn2\\131330\\roomweb.dll", "2.1.2.0"},
        {"C:\\L\\com.lumo.quarn2\\2100000001\\roomweb.dll", "2100000001"},
        {"/opt/lumo/3000000000/libroomweb.so", "3000000000"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        win32::testing::overrideModuleFileName(roomweb, c.first);
        EXPECT_EQ(service.getQuarnVersion().toStdString(), c.second);
    }
}

}  // namespace
