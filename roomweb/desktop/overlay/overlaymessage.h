// What the overlay controller and the game side of an overlay say to each other over
// their link: every packet's payload is an OverlayMessage (kind 100, a topic, a JSON
// body), and the controller's commands carry the JSON form of the records below.
//
// Payload layout, little-endian, no padding: kind (u32, 100), topic length n (u32), the
// topic's n bytes, body length m (u32), the body's m bytes (JsonCpp's styled text).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/tinyipc/ipcserver.h"

// The topics that the game side sends.
namespace overlaytopic {
constexpr const char kGameProcess[] = "game.process";
constexpr const char kGameInput[] = "game.input";
constexpr const char kGameInputIntercept[] = "game.input.intercept";
constexpr const char kGraphicsWindow[] = "graphics.window";
constexpr const char kGraphicsWindowResize[] = "graphics.window.event.resize";
constexpr const char kGraphicsWindowFocus[] = "graphics.window.event.focus";
constexpr const char kGraphicsFps[] = "graphics.fps";
constexpr const char kGameHotkeyDown[] = "game.hotkey.down";
constexpr const char kGameWindowFocused[] = "game.window.focused";
}  // namespace overlaytopic

class OverlayMessage : public tinyipc::Message {
public:
    static constexpr uint32_t kKind = 100;

    OverlayMessage() : Message(kKind) {}
    OverlayMessage(std::string topic, std::string body)
        : Message(kKind), m_topic(std::move(topic)), m_body(std::move(body)) {}

    // A command: the record's type name as the topic, its styled JSON text as the body.
    template <typename Record>
    static OverlayMessage command(const Record& record) {
        return OverlayMessage(Record::kTypeName, record.toJson().toStyledString());
    }

    const std::string& topic() const { return m_topic; }
    const std::string& body() const { return m_body; }

    void write(std::string& out) const override;
    // Reads the kind, the topic and the body; stops at the first field whose bytes run
    // short (the fields after it stay empty) and answers false then. An announced length
    // is never reserved before its bytes are there.
    bool read(tinyipc::MessageReader& in) override;

private:
    std::string m_topic;
    std::string m_body;
};

// A received payload read in place: the topic and the body are views into the reader's
// bytes, valid while those are. Read by the same rules as OverlayMessage::read.
struct OverlayMessageView {
    uint32_t kind = 0;
    std::string_view topic;
    std::string_view body;

    bool read(tinyipc::MessageReader& in);
};

struct OverlayRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct OverlayCaption {
    int32_t left = 0, right = 0, top = 0, height = 0;
};

// One overlay window of a game.
struct OverlayWindow {
    static constexpr const char kTypeName[] = "window";

    uint32_t windowId = 0;
    uint32_t nativeHandle = 0;
    std::string name;
    bool transparent = false;
    bool resizable = false;
    bool noCursor = false;
    // Sent as unsigned 32-bit numbers: -1 goes out as 4294967295.
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t dragBorderWidth = 0;
    std::string bufferName;
    OverlayRect rect;
    bool hasCaption = false;  // "caption" is written only when set
    OverlayCaption caption;

    Json::Value toJson() const;
};

struct OverlayHotkey {
    std::string name;
    uint32_t keyCode = 0;  // written as a signed number, as the game side reads it
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool passthrough = false;

    Json::Value toJson() const;
};

// The answer to "game.process": what the game side needs to show a game's overlay.
struct OverlayInitConfig {
    static constexpr const char kTypeName[] = "overlay.init";

    bool processEnabled = false;
    std::string shareMemMutex;
    std::vector<OverlayHotkey> hotkeys;
    std::vector<OverlayWindow> windows;
    bool directMessageInput = false;
    bool showfps = false;
    int32_t fpsPosition = 0;
    int32_t dragMode = 0;

    Json::Value toJson() const;
};

struct OverlayShowCommand {
    static constexpr const char kTypeName[] = "command.showhide";
    bool show = false;
    Json::Value toJson() const;
};

struct OverlayInterceptCommand {
    static constexpr const char kTypeName[] = "command.input.intercept";
    bool intercept = false;
    Json::Value toJson() const;
};

struct OverlayCursorCommand {
    static constexpr const char kTypeName[] = "command.cursor";
    std::string cursor;
    Json::Value toJson() const;
};

struct OverlayFrameBufferCommand {
    static constexpr const char kTypeName[] = "window.framebuffer";
    uint32_t windowId = 0;
    Json::Value toJson() const;
};
