/*
 * Turns overlay payloads into bytes and back, and builds the JSON bodies of the controller's
 * commands. write() has the base class append the kind, then appends each text behind its 32-bit
 * length. OverlayMessage::read() and the view's read() take the fields back in the same order
 * through readTopicAndBody; the first copies them into owned strings and the second keeps views.
 * Each command record's toJson() starts from typed() with its own type name, while hotkeys have no
 * type member because they sit inside the init record's array.
 */
#include "roomweb/desktop/overlay/overlaymessage.h"

namespace {

// The record's JSON object with its "type" member, which comes first.
Json::Value typed(const char* typeName) {
    Json::Value value(Json::objectValue);
    value["type"] = typeName;
    return value;
}

Json::Value asUnsigned(int32_t value) {
    return Json::Value(Json::UInt(static_cast<uint32_t>(value)));
}

// The topic and the body, each its length and bytes; stops at the first that runs short.
template <typename Text>
bool readTopicAndBody(tinyipc::MessageReader& in, Text& topic, Text& body) {
    uint32_t length = 0;
    // One length variable serves both fields, and the && chain stops at the first read that fails,
    // so a short topic leaves the body unread.
    return in.readUint32(length) && in.readBytes(length, topic) && in.readUint32(length) &&
           in.readBytes(length, body);
}

}  // namespace

void OverlayMessage::write(std::string& out) const {
    // One allocation for the whole payload: the kind, the two lengths and the texts.
    out.reserve(out.size() + 12 + m_topic.size() + m_body.size());
    Message::write(out);
    // Sizes are cut to 32 bits, which is the width the layout gives them.
    tinyipc::appendUint32(out, static_cast<uint32_t>(m_topic.size()));
    out += m_topic;
    tinyipc::appendUint32(out, static_cast<uint32_t>(m_body.size()));
    out += m_body;
}

bool OverlayMessage::read(tinyipc::MessageReader& in) {
    return Message::read(in) && readTopicAndBody(in, m_topic, m_body);
}

bool OverlayMessageView::read(tinyipc::MessageReader& in) {
    // The kind is stored as read; it is not compared with kKind here.
    return in.readUint32(kind) && readTopicAndBody(in, topic, body);
}

Json::Value OverlayWindow::toJson() const {
    Json::Value value = typed(kTypeName);
    value["windowId"] = Json::UInt(windowId);
    value["nativeHandle"] = Json::UInt(nativeHandle);
    value["name"] = name;
    value["transparent"] = transparent;
    value["resizable"] = resizable;
    value["noCursor"] = noCursor;
    value["maxWidth"] = asUnsigned(maxWidth);
    value["maxHeight"] = asUnsigned(maxHeight);
    value["minWidth"] = asUnsigned(minWidth);
    value["minHeight"] = asUnsigned(minHeight);
    value["dragBorderWidth"] = asUnsigned(dragBorderWidth);
    value["bufferName"] = bufferName;
    // operator[] creates the member as null, and assigning its first field turns it into an
    // object.
    Json::Value& r = value["rect"];
    r["x"] = rect.x;
    r["y"] = rect.y;
    r["width"] = rect.width;
    r["height"] = rect.height;
    if (hasCaption) {
        Json::Value& c = value["caption"];
        c["left"] = caption.left;
        c["right"] = caption.right;
        c["top"] = caption.top;
        c["height"] = caption.height;
    }
    return value;
}

Json::Value OverlayHotkey::toJson() const {
    Json::Value value(Json::objectValue);
    value["name"] = name;
    // A code above 2147483647 goes out negative; for example, 4294967295 is written as -1.
    value["keyCode"] = Json::Int(static_cast<int32_t>(keyCode));
    value["ctrl"] = ctrl;
    value["shift"] = shift;
    value["alt"] = alt;
    value["passthrough"] = passthrough;
    return value;
}

Json::Value OverlayInitConfig::toJson() const {
    Json::Value value = typed(kTypeName);
    value["processEnabled"] = processEnabled;
    value["shareMemMutex"] = shareMemMutex;
    // Assigning an empty array first means a record with no hotkeys still writes "hotkeys": []
    // instead of null; "windows" below works the same way.
    Json::Value& keys = value["hotkeys"] = Json::Value(Json::arrayValue);
    for (const OverlayHotkey& hotkey : hotkeys)
        keys.append(hotkey.toJson());
    Json::Value& list = value["windows"] = Json::Value(Json::arrayValue);
    for (const OverlayWindow& window : windows)
        list.append(window.toJson());
    value["directMessageInput"] = directMessageInput;
    value["showfps"] = showfps;
    value["fpsPosition"] = asUnsigned(fpsPosition);
    value["dragMode"] = asUnsigned(dragMode);
    return value;
}

Json::Value OverlayShowCommand::toJson() const {
    Json::Value value = typed(kTypeName);
    value["show"] = show;
    return value;
}

Json::Value OverlayInterceptCommand::toJson() const {
    Json::Value value = typed(kTypeName);
    value["intercept"] = intercept;
    return value;
}

Json::Value OverlayCursorCommand::toJson() const {
    Json::Value value = typed(kTypeName);
    value["cursor"] = cursor;
    return value;
}

Json::Value OverlayFrameBufferCommand::toJson() const {
    Json::Value value = typed(kTypeName);
    value["windowId"] = Json::UInt(windowId);
    return value;
}
