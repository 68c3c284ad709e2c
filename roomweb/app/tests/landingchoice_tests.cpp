// The choice of an entry's first page, as a pure function of what the entry knows.
#include <gtest/gtest.h>

#include "roomweb/app/landingurl.h"

namespace {

// One row: the entry's inputs, then the URL and flags the choice should have.
struct LandingCase {
    const char* name;
    bool use302;
    const char* configured;
    const char* webLink;
    const char* ai;
    const char* url;
    bool fromWebLink;
    bool fromAi;
    bool reportNow;
    bool fetchLater;
};

// The rows set the precedence: an AI page beats h5.ini's configured page, which beats the web
// link, which beats the template. With 302 there is no template, so knowing nothing gives an empty
// URL, no report yet and a later fetch. An AI page is the only choice that still fetches.
TEST(LandingChoice, PicksThePageFromWhatTheEntryKnows) {
    // clang-format off
    const LandingCase cases[] = {
        // name                               302    h5.ini  web link  AI    url      link   AI     report fetch
        {"template page",                     false, "",     "",       "",   "T",     false, false, true,  false},
        {"h5.ini wins over the web link",     false, "C",    "W",      "",   "C",     false, false, true,  false},
        {"web link over the template",        false, "",     "W",      "",   "W",     true,  false, true,  false},
        {"AI page over everything",           false, "C",    "W",      "A",  "A",     false, true,  true,  false},
        {"AI page over the template",         false, "",     "",       "A",  "A",     false, true,  true,  false},
        {"302: nothing yet, fetch",           true,  "",     "",       "",   "",      false, false, false, true},
        {"302: h5.ini, no fetch",             true,  "C",    "",       "",   "C",     false, false, true,  false},
        {"302: web link, no fetch",           true,  "",     "W",      "",   "W",     true,  false, true,  false},
        {"302: h5.ini over the web link",     true,  "C",    "W",      "",   "C",     false, false, true,  false},
        {"302: AI page, still fetches",       true,  "",     "",       "A",  "A",     false, true,  true,  true},
    };
    // clang-format on
    for (const LandingCase& c : cases) {
        // Tags each failure with the row's name, since the loop would otherwise hide which row
        // failed.
        SCOPED_TRACE(c.name);
        LandingInputs in;
        in.use302 = c.use302;
        in.configuredUrl = c.configured;
        in.webLinkUrl = c.webLink;
        // The table has no template column: rows without 302 always offer T, and 302 rows offer
        // none.
        in.templateUrl = c.use302 ? "" : "T";
        in.aiUrl = c.ai;
        const LandingChoice choice = chooseLandingPage(in);
        EXPECT_EQ(choice.url, c.url);
        EXPECT_EQ(choice.fromWebLink, c.fromWebLink);
        EXPECT_EQ(choice.fromAiMode, c.fromAi);
        EXPECT_EQ(choice.reportNow, c.reportNow);
        EXPECT_EQ(choice.fetchLater, c.fetchLater);
    }
}

}  // namespace
