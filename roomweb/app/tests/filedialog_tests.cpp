#include <gtest/gtest.h>

#include "lumocefcore/testing.h"
#include "roomweb/app/lumofiledialogdelegate.h"

namespace lt = lumocefcore::testing;

namespace {

// One row: the filters sent, what the stub dialog returns, and the four expected outcomes.
struct Case {
    const char* name;
    QStringList filters;
    QStringList picked;
    bool handled;
    bool shown;
    bool continued;
    bool cancelled;
};

class FileDialog : public ::testing::TestWithParam<Case> {};

TEST_P(FileDialog, OnlyTheTeachingFilterOpensTheDialog) {
    const Case& c = GetParam();
    int shown = 0;
    QString caption, folder, filter;
    LumoFileDialogDelegate delegate(
        [&](QWidget*, const QString& cap, const QString& dir, const QString& f) {
            ++shown;
            caption = cap;
            folder = dir;
            filter = f;
            return c.picked;
        });
    LumoCefCoreApp::getInstance()->setFileDailogDelegate(&delegate);
    const lt::FileDialogResult r = lt::requestFileDialog(c.filters);
    LumoCefCoreApp::getInstance()->setFileDailogDelegate(nullptr);

    EXPECT_EQ(r.handled, c.handled);
    EXPECT_EQ(shown, c.shown ? 1 : 0);
    EXPECT_EQ(r.continued, c.continued);
    EXPECT_EQ(r.cancelled, c.cancelled);
    // Paths are compared only when the request continued; otherwise they must be empty.
    EXPECT_EQ(r.paths, c.continued ? c.picked : QStringList());
    EXPECT_EQ(r.browserRefs, 0) << "the browser reference is given back";
    EXPECT_EQ(r.callbackRefs, 0) << "the callback reference is given back";
    if (c.shown) {
        EXPECT_EQ(caption, "Open File");
        EXPECT_EQ(folder, "");
        EXPECT_EQ(filter,
                  "PPT Images Media (*.ppt *.pptx *.png *.jpg *.jpeg *.mp4 *.avi *.mpeg *.mpg "
                  "*.rmvb *.rm *.mov *.wmv *.flv *.mp3 *.wma *.wav *.aac *.ra *.midi)");
    }
}

// clang-format off
const Case kCases[] = {
    // name                    filters                   picked                  handled shown continued cancelled
    {"NoFilters",              {},                       {},                     false, false, false, false},
    {"OrdinaryMimeType",       {"image/*"},              {"/a.png"},             false, false, false, false},
    {"TeachingFilterNotFirst", {"image/*", "lumoedu/*"}, {},                     false, false, false, false},
    {"Cancelled",              {"lumoedu/*"},            {},                     true,  true,  false, true},
    {"PickedInOrder",          {"lumoedu/*", "image/*"}, {"/b.pptx", "/a.mp4"},  true,  true,  true,  false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FileDialog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Row names become the test names, so each must be a valid and unique
                             // gtest identifier.
                             return std::string(info.param.name);
                         });

}  // namespace
