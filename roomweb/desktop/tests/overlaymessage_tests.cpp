// The link's payload bytes and the JSON that the commands carry.
#include <gtest/gtest.h>

#include <json/json.h>

#include <string>

#include "roomweb/desktop/overlay/overlaymessage.h"

namespace {

// The text is parsed with comments kept. If it is not JSON, the current test fails with the text
// printed and a null value is returned.
Json::Value parsed(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value, true)) << text;
    return value;
}

// The message is written into a fresh string so its exact bytes can be compared.
std::string bytesOf(const OverlayMessage& message) {
    std::string out;
    message.write(out);
    return out;
}

TEST(OverlayMessage, ShowHideCommandBytes) {
    OverlayShowCommand command;
    command.show = false;
    // This is the styled JSON writer's exact output, with tab indents, " : " separators, keys in
    // sorted order and a trailing newline.
    const std::string body = "{\n\t\"show\" : false,\n\t\"type\" : \"command.showhide\"\n}\n";
    // The payload is the kind, the topic's length, the topic, the body's length and then the body,
    // each length a four-byte field ahead of its bytes.
    const std::string expected = std::string("\x64\0\0\0\x10\0\0\0", 8) + "command.showhide" +
                                 std::string("\x32\0\0\0", 4) + body;
    EXPECT_EQ(bytesOf(OverlayMessage::command(command)), expected);
}

TEST(OverlayMessage, ReadsBackWhatWasWritten) {
    // The body holds a NUL byte, and because lengths travel with the bytes it must come back
    // whole.
    const std::string bytes = bytesOf(OverlayMessage("game.input", std::string("{\0}", 3)));
    tinyipc::MessageReader in(bytes);
    // The message starts with stale values so the read can be seen to replace both fields.
    OverlayMessage message("stale", "stale");
    ASSERT_TRUE(message.read(in));
    EXPECT_EQ(message.kind(), 100u);
    EXPECT_EQ(message.topic(), "game.input");
    EXPECT_EQ(message.body(), std::string("{\0}", 3));
    EXPECT_EQ(in.remaining(), 0u);

    tinyipc::MessageReader again(bytes);
    // The view reads the same bytes without copying, and its body points into the source string,
    // so that string must outlive the view.
    OverlayMessageView view;
    ASSERT_TRUE(view.read(again));
    EXPECT_EQ(view.kind, 100u);
    EXPECT_EQ(view.topic, "game.input");
    EXPECT_EQ(view.body, std::string_view("{\0}", 3));
    EXPECT_EQ(view.body.data(), bytes.data() + bytes.size() - 3) << "in place";
}

TEST(OverlayMessage, ShortPayloadsStopAtTheMissingField) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string topic;  // what was read before the reading stopped
    };
    // A length of 0xFFFFFFFF announces far more bytes than any case holds.
    const std::string huge("\xFF\xFF\xFF\xFF", 4);
    // clang-format off
    const Case cases[] = {
        {"Empty", "", ""},
        {"KindOnly", std::string("\x64\0\0\0", 4), ""},
        {"TopicBeyondTheBytes", std::string("\x64\0\0\0", 4) + huge + "game", ""},
        {"TopicCut", std::string("\x64\0\0\0\x05\0\0\0", 8) + "game", ""},
        {"NoBodyLength", std::string("\x64\0\0\0\x04\0\0\0", 8) + "game", "game"},
        {"BodyBeyondTheBytes", std::string("\x64\0\0\0\x04\0\0\0", 8) + "game" + huge + "{}", "game"},
        {"BodyLengthCut", std::string("\x64\0\0\0\x04\0\0\0", 8) + "game" + "\x02\0", "game"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tinyipc::MessageReader in(c.bytes);
        OverlayMessage message;
        // Every case stops before some field is complete. The read must fail, keep the topic only
        // if it was complete, and leave the body empty.
        EXPECT_FALSE(message.read(in));
        EXPECT_EQ(message.topic(), c.topic);
        EXPECT_EQ(message.body(), "");
        // The announced length is never reserved ahead of its bytes.
        EXPECT_LT(message.topic().capacity() + message.body().capacity(), size_t(1024));
        // Read in place, the same fields stop at the same point.
        tinyipc::MessageReader again(c.bytes);
        OverlayMessageView view;
        EXPECT_FALSE(view.read(again));
        EXPECT_EQ(view.topic, c.topic);
        EXPECT_EQ(view.body, "");
    }
}

// This window has no caption, maxWidth -1 and minHeight -2, which shows how negative sizes are
// serialised.
OverlayWindow plainWindow() {
    OverlayWindow window;
    window.windowId = 7;
    window.nativeHandle = 0x10020;
    window.name = "chat";
    window.transparent = true;
    window.maxWidth = -1;
    window.maxHeight = 600;
    window.minWidth = 100;
    window.minHeight = -2;
    window.bufferName = "frames-7";
    window.rect = {-10, 20, 300, 200};
    return window;
}

TEST(OverlayMessage, InitWithoutHotkeysAndAWindowWithoutCaption) {
    OverlayInitConfig config;
    config.processEnabled = true;
    config.directMessageInput = true;
    config.fpsPosition = 1;
    config.dragMode = 1;
    config.windows = {plainWindow()};
    const OverlayMessage message = OverlayMessage::command(config);
    EXPECT_EQ(message.topic(), "overlay.init");

    const Json::Value json = parsed(message.body());
    EXPECT_EQ(json["type"].asString(), "overlay.init");
    ASSERT_TRUE(json["hotkeys"].isArray());
    EXPECT_EQ(json["hotkeys"].size(), 0u);
    EXPECT_EQ(json["processEnabled"], Json::Value(true));
    // Fields never set go out with defaults: an empty mutex name, showfps false, resizable false
    // and a drag border of 0.
    EXPECT_EQ(json["shareMemMutex"], Json::Value(""));
    EXPECT_EQ(json["directMessageInput"], Json::Value(true));
    EXPECT_EQ(json["showfps"], Json::Value(false));
    EXPECT_EQ(json["fpsPosition"].asUInt(), 1u);
    EXPECT_EQ(json["dragMode"].asUInt(), 1u);

    ASSERT_EQ(json["windows"].size(), 1u);
    const Json::Value& window = json["windows"][0];
    EXPECT_EQ(window["type"].asString(), "window");
    // Without hasCaption the caption key is left out entirely rather than written empty.
    EXPECT_FALSE(window.isMember("caption"));
    EXPECT_EQ(window["windowId"].asUInt(), 7u);
    EXPECT_EQ(window["nativeHandle"].asUInt(), 0x10020u);
    EXPECT_EQ(window["name"].asString(), "chat");
    EXPECT_EQ(window["bufferName"].asString(), "frames-7");
    EXPECT_TRUE(window["transparent"].asBool());
    EXPECT_FALSE(window["resizable"].asBool());
    EXPECT_EQ(window["rect"], parsed(R"({"x":-10,"y":20,"width":300,"height":200})"));
    // The sizes go out as unsigned numbers: -1 as 4294967295.
    EXPECT_NE(message.body().find("\"maxWidth\" : 4294967295"), std::string::npos);
    EXPECT_EQ(window["maxWidth"].asUInt(), 4294967295u);
    // As with -1, -2 wraps through 32-bit unsigned to 4294967294.
    EXPECT_EQ(window["minHeight"].asUInt(), 4294967294u);
    EXPECT_EQ(window["maxHeight"].asUInt(), 600u);
    EXPECT_EQ(window["dragBorderWidth"].asUInt(), 0u);
}

TEST(OverlayMessage, CaptionAndHotkeysWhenThere) {
    OverlayWindow window = plainWindow();
    window.hasCaption = true;
    // The aggregate order is left, right, top, height, matching the JSON keys checked below.
    window.caption = {1, -2, 3, 24};
    OverlayHotkey hotkey;
    hotkey.name = "toggle";
    // Read as signed 32-bit, 0x80000001 is -2147483647, which is the value the JSON carries.
    hotkey.keyCode = 0x80000001u;
    hotkey.ctrl = true;
    hotkey.passthrough = true;
    OverlayInitConfig config;
    config.hotkeys = {hotkey};
    config.windows = {window};

    const Json::Value json = parsed(OverlayMessage::command(config).body());
    EXPECT_EQ(json["windows"][0]["caption"],
              parsed(R"({"left":1,"right":-2,"top":3,"height":24})"));
    ASSERT_EQ(json["hotkeys"].size(), 1u);
    const Json::Value& key = json["hotkeys"][0];
    // Hotkey objects have no type member, unlike the windows and commands.
    EXPECT_FALSE(key.isMember("type"));
    EXPECT_EQ(key["name"].asString(), "toggle");
    EXPECT_EQ(key["keyCode"].asInt(), -2147483647) << "the key code goes out signed";
    EXPECT_TRUE(key["ctrl"].asBool());
    EXPECT_FALSE(key["shift"].asBool());
    EXPECT_FALSE(key["alt"].asBool());
    EXPECT_TRUE(key["passthrough"].asBool());
}

TEST(OverlayMessage, CommandsCarryTheirTypeAndMember) {
    OverlayInterceptCommand intercept;
    intercept.intercept = true;
    OverlayCursorCommand cursor;
    cursor.cursor = "hand";
    OverlayFrameBufferCommand frame;
    // 4000000000 is above the signed 32-bit range, so this checks that the window id stays
    // unsigned.
    frame.windowId = 4000000000u;
    struct Case {
        OverlayMessage message;
        const char* json;
    };
    const Case cases[] = {
        {OverlayMessage::command(intercept),
         R"({"type":"command.input.intercept","intercept":true})"},
        {OverlayMessage::command(cursor), R"({"type":"command.cursor","cursor":"hand"})"},
        {OverlayMessage::command(frame), R"({"type":"window.framebuffer","windowId":4000000000})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.topic());
        const Json::Value json = parsed(c.message.body());
        EXPECT_EQ(json, parsed(c.json));
        // Each message's topic is the same string as its body's type member.
        EXPECT_EQ(json["type"].asString(), c.message.topic());
    }
}

}  // namespace
