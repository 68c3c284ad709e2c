/*
 * Tests LumoCefConfig against an h5.ini in a temporary folder: the fixture points the "lumoquarn2"
 * module lookup at that folder, and the tests check the version gate, merging of groups, a missing
 * file and the lifetime of the shared data object.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include "roomweb/host/lumocefconfig.h"
#include "win32/testing.h"

namespace {

const auto kComponentLibrary = reinterpret_cast<HMODULE>(uintptr_t(0x7500));

// The web-component library's folder, with an "h5.ini" of the given text (none when null).
class CefConfig : public ::testing::Test {
protected:
    void useIni(const char* text) {
        // Both the module name and its file name are redirected, so componentLibraryFolder
        // resolves to dir.
        win32::testing::addModuleAlias("lumoquarn2", kComponentLibrary);
        win32::testing::overrideModuleFileName(kComponentLibrary,
                                               (dir.path() + "/lumoquarn2.dll").toStdString());
        if (!text)
            return;
        QFile ini(dir.path() + "/h5.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(CefConfig, DottedVersionNeverAnswers) {
    useIni("[cfg]\nmainurl=https://x/\n");
    QObject parent;
    // The dotted text reads as 0, below the threshold, so the file is present but never loaded.
    LumoCefConfig config(&parent, nullptr, QStringLiteral("2.1.2.0"));
    EXPECT_EQ(config.objectName(), "CefConfig");
    EXPECT_EQ(parent.property("CefConfig").value<QObject*>(), &config);
    EXPECT_TRUE(config.getConfigData().isNull());
    EXPECT_EQ(config.getVaule("mainurl"), "");
}

TEST_F(CefConfig, PlainVersionsReadEveryGroup) {
    useIni("[cfg]\nmainurl=https://x/\n[a]\nshared=first\n[z]\nshared=last\nn=5\n");
    // The threshold itself and values of 2^31 and 2^32 all count as plain versions.
    for (const char* version : {"2100000000", "2147483648", "4294967296"}) {
        LumoCefConfig config(nullptr, nullptr, QString::fromLatin1(version));
        EXPECT_EQ(config.getVaule("mainurl"), "https://x/") << version;
        EXPECT_EQ(config.getVaule("shared"), "last") << "the group read last wins";
        EXPECT_EQ(config.getVaule("n"), "5");
        EXPECT_EQ(config.getVaule("missing"), "");
        ASSERT_FALSE(config.getConfigData().isNull());
        EXPECT_EQ(config.getConfigData()->property("mainurl").toString(), "https://x/");
    }
    LumoCefConfig below(nullptr, nullptr, QStringLiteral("2099999999"));
    EXPECT_EQ(below.getVaule("mainurl"), "");
}

TEST_F(CefConfig, WithoutTheFileThereAreNoValues) {
    useIni(nullptr);
    LumoCefConfig config(nullptr, nullptr, QStringLiteral("2100000000"));
    ASSERT_FALSE(config.getConfigData().isNull());
    // For plain versions the data object exists even when nothing could be loaded into it.
    EXPECT_TRUE(config.getConfigData()->dynamicPropertyNames().isEmpty());
    EXPECT_EQ(config.getVaule("mainurl"), "");
}

TEST_F(CefConfig, APageCopyOfTheDataOutlivesTheObject) {
    useIni("[cfg]\nmainurl=https://x/\n");
    auto* config = new LumoCefConfig(nullptr, nullptr, QStringLiteral("2100000000"));
    QSharedPointer<QObject> data = config->getConfigData();
    // Deleting the config drops only its own reference; the copy taken above keeps the object
    // alive.
    delete config;
    EXPECT_EQ(data->property("mainurl").toString(), "https://x/");
}

TEST_F(CefConfig, WithoutAnAppTheVersionIsUnknown) {
    useIni("[cfg]\nmainurl=https://x/\n");
    // With no AppContext the version text is empty, reads as 0, and no data is offered.
    LumoCefConfig config(nullptr, nullptr);
    EXPECT_TRUE(config.getConfigData().isNull());
}

}  // namespace
