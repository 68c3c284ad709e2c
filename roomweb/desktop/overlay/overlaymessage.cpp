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

}  // namespace

void OverlayMessage::write(std::string& out) const {
    Message::write(out);
    tinyipc::appendUint32(out, static_cast<uint32_t>(m_topic.size()));
    out += m_topic;
    tinyipc::appendUint32(out, static_cast<uint32_t>(m_body.size()));
    out += m_body;
}

bool OverlayMessage::read(tinyipc::MessageReader& in) {
    uint32_t length = 0;
    return Message::read(in) && in.readUint32(length) && in.readBytes(length, m_topic) &&
           in.readUint32(length) && in.readBytes(length, m_body);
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
