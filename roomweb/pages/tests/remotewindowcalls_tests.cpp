/*
 * Checks the conversions between page-side Qt values and the weftrpc wire values used for remote
 * window calls, in both directions. wireOptions builds the open-window option map, wireWindowIds
 * and wireText convert ids and text for sending, and readOpenAnswer and readPageError decode
 * streamed replies back into Qt values. Each test compares a conversion's output with a hand-built
 * expectation, and the tests share no state.
 */
#include <gtest/gtest.h>

#include "roomweb/pages/lumoremotewindowcalls.h"
#include "weftrpc/testing.h"

using weftrpc::Variant;

namespace {

// The twelve keys that always go out, at their defaults.
Variant::Map defaultOptions() {
    // Base for expected maps: a test copies it and overrides only the keys it changes, so a
    // missing key or an extra one in wireOptions' output breaks the equality.
    return {{"url", ""},
            {"width", 800},
            {"height", 600},
            {"center", true},
            {"visible", true},
            {"windowId", 0},
            {"transparent", false},
            {"topMost", false},
            {"frameless", false},
            {"showInTaskbar", false},
            {"parentHandle", 0},
            {"resizable", true}};
}

TEST(RemoteWindowCalls, OptionsGoOutFromTheFixedKeyTable) {
    Variant::Map onlyUrl = defaultOptions();
    onlyUrl["url"] = "u";
    // A page map with only url still yields all twelve keys, the other eleven at the defaults
    // above.
    EXPECT_EQ(remotewindow::wireOptions({{"url", "u"}}), Variant(onlyUrl))
        << "exactly the twelve keys: no x, y, border, captionRects or sharemem";

    Variant::Map all = defaultOptions();
    // Non-ASCII bytes check that the QString built with fromUtf8 goes out as the same UTF-8 bytes.
    all["url"] = "https://p.test/\xE4\xBD\xA0";  // UTF-8
    // A negative width passes through unchanged.
    all["width"] = -2;
    all["x"] = 10;
    // The page gives y as the text "-5", but the wire carries the int -5.
    all["y"] = -5;
    all["center"] = false;
    // The page's topMost of 1 goes out as the bool true.
    all["topMost"] = true;
    all["parentHandle"] = 4660;
    all["border"] = 3;
    // Only the five-element caption entry goes out, and it goes out whole; the page's
    // three-element entry is dropped.
    all["captionRects"] = Variant::List{Variant::List{1, 2, 3, 4, 5}};
    all["sharemem"] = "mem_1";
    const QVariantMap page{
        {"url", QString::fromUtf8("https://p.test/\xE4\xBD\xA0")},
        {"width", -2},
        {"x", 10},
        {"y", "-5"},
        {"center", false},
        {"topMost", 1},
        {"parentHandle", 4660},
        {"border", 3},
        {"captionRects", QVariantList{QVariantList{1, 2, 3}, QVariantList{1, 2, 3, 4, 5}}},
        {"sharemem", "mem_1"},
        {"ensureForeground", 1},
        {"withoutChannel", 1}};
    // ensureForeground and withoutChannel are in the page map but not in the expected map, so
    // wireOptions must leave them out.
    EXPECT_EQ(remotewindow::wireOptions(page), Variant(all))
        << "short caption rectangles and the page's other keys stay here";
}

TEST(RemoteWindowCalls, IdsGoOutAsIntsAndTextsAsUtf8) {
    // The text "12", the int 13 and the bool true all go out as ints: 12, 13 and 1.
    EXPECT_EQ(remotewindow::wireWindowIds({"12", 13, true}), Variant(Variant::List{12, 13, 1}));
    EXPECT_EQ(remotewindow::wireText(QString::fromUtf8("\xE4\xBD\xA0")), Variant("\xE4\xBD\xA0"));
}

TEST(RemoteWindowCalls, AnOpenAnswerReadsEveryValueAsAnInt) {
    struct Case {
        const char* name;
        Variant reply;
        QVariantMap read;
    };
    // clang-format off
    const Case cases[] = {
        {"bools become 0 and 1",   Variant::Map{{"windowId", 7}, {"isOsr", true}, {"isSuc", true}},
                                   {{"windowId", 7}, {"isOsr", 1}, {"isSuc", 1}}},
        {"a handle as signed int", Variant::Map{{"windowHandle", uint32_t(0xFFFFFFFF)}},
                                   {{"windowHandle", -1}}},
        {"other types read as 0",  Variant::Map{{"windowId", "7"}, {"cefId", Variant()}},
                                   {{"windowId", 0}, {"cefId", 0}}},
        {"no map: nothing",        Variant(5),
                                   {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weftrpc::Stream reply;
        // The reply is streamed first, so readOpenAnswer decodes it just as it would an answer
        // from the wire.
        reply << c.reply;
        const QVariantMap read = remotewindow::readOpenAnswer(reply);
        EXPECT_EQ(read, c.read);
        // QVariant equality can hold across types, so a bool true could pass as 1; the type of
        // each value read is checked on its own.
        for (const QVariant& v : read)
            EXPECT_EQ(v.userType(), QMetaType::Int);
    }
}

TEST(RemoteWindowCalls, PageErrorDataReadsTheNumbersAsUnsigned32BitPassedOnAsInt) {
    struct Case {
        const char* name;
        Variant data;
        int windowId;  // 0: the data is refused
        QString url;
        int status;
    };
    // clang-format off
    const Case cases[] = {
        {"the usual",         Variant::List{5, "http://x/", 404},                5, "http://x/", 404},
        {"a wrapped status",  Variant::List{5, "u", uint32_t(0xFFFFFF97)},       5, "u",         -105},
        {"more than three",   Variant::List{uint32_t(6), "u", 1, "extra"},       6, "u",         1},
        {"too short",         Variant::List{5, "u"},                             0, "",          0},
        {"no list",           Variant("5"),                                      0, "",          0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weftrpc::Stream data;
        // Streaming the case's data first means readPageError reads real wire bytes.
        data << c.data;
        remotewindow::PageError error;
        const bool ok = remotewindow::readPageError(data, &error);
        // On refusal the PageError stays default: id 0, empty url and status 0, as the "too short"
        // and "no list" cases expect. A status sent as the unsigned 0xFFFFFF97 comes back as the
        // int -105, and elements past the third are ignored.
        EXPECT_EQ(ok, c.windowId != 0);
        EXPECT_EQ(error.windowId, c.windowId);
        EXPECT_EQ(error.failedUrl, c.url);
        EXPECT_EQ(error.statusCode, c.status);
    }
}

}  // namespace
