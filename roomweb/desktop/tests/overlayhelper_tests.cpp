// The helper launcher's command line, from the library's folder with a space in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "roomweb/desktop/overlay/overlayhelper.h"
#include "roomweb/desktop/tests/overlayfixture.h"
#include "win32/testing.h"

namespace {

namespace wt = win32::testing;

using OverlayHelperLaunch = OverlayFolderTest;

TEST_F(OverlayHelperLaunch, CommandLineForEitherHelper) {
    struct Case {
        bool wow64;
        const char* helper;
    };
    const Case cases[] = {{true, "n_glazer.x64.exe"}, {false, "n_glazer.exe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helper);
        wt::clearStartedProcesses();
        wt::setWow64(c.wow64);
        ASSERT_TRUE(OverlayHelper::launchOverlayHelper(200, 300));
        const auto started = wt::startedProcesses();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].application, "C:\\A B\\lumo\\overlay\\QuillTest.exe");
        // The first two tokens keep their spaces inside quotes; the six paths carry "|"
        // for them; the folder comes last with its backslash before the quote.
        EXPECT_EQ(started[0].commandLine,
                  std::string("\"C:\\A B\\lumo\\overlay\\\" \"C:\\A B\\lumo\\overlay\\") +
                      c.helper + "\" " + std::to_string(GetCurrentProcessId()) +
                      " 200 300"
                      " \"C:\\A|B\\lumo\\overlay\\QuillTest.exe\""
                      " \"C:\\A|B\\lumo\\overlay\\n_glazer.x64.exe\""
                      " \"C:\\A|B\\lumo\\overlay\\n_glaze.x64.dll\""
                      " \"C:\\A|B\\lumo\\overlay\\n_glazer.exe\""
                      " \"C:\\A|B\\lumo\\overlay\\n_glaze.dll\""
                      " \"C:\\A|B\\lumo\\overlay\\\"");
        EXPECT_EQ(started[0].creationFlags, 0u);
    }
    EXPECT_EQ(log.find("create overlayhelper for: 200, 300 success:true").size(), 2u);
}

TEST_F(OverlayHelperLaunch, FailedStartIsReported) {
    wt::setFakeProcesses(false);  // there is no launcher at that path
    EXPECT_FALSE(OverlayHelper::launchOverlayHelper(201, 301));
    EXPECT_TRUE(wt::startedProcesses().empty());
    EXPECT_TRUE(log.contains("create overlayhelper for: 201, 301 success:false"));
}

}  // namespace
