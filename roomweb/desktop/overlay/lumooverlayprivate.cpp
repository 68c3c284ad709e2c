// The link server's side of the overlay controller: registering games, accepting their
// links and answering what their game side sends.
#include <json/reader.h>
#include <json/value.h>

#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "roomweb/core/boundary.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "roomweb/desktop/overlay/overlayhelper.h"

#define OVERLAY_LOG(function) LogRecord("Overlay", 1, __FILE__, __LINE__, function, moduleLog())

using tinyipc::IpcClient;

namespace {

// The reader of the game side's bodies: comments are skipped, not kept (nothing reads
// them); trailing commas and a byte order mark stay errors. Its limit counts values, not
// arrays and objects: the innermost of kJsonMaxDepth of them holds a value one deeper, and
// deeper still makes it throw.
std::unique_ptr<Json::CharReader> makeBodyReader() {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["skipBom"] = false;
    builder["stackLimit"] = lumo::kJsonMaxDepth + 1;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// The nesting of arrays and objects in `value` (0 for a single value), walked without
// recursion.
unsigned nesting(const Json::Value& value) {
    unsigned deepest = 0;
    std::vector<std::pair<const Json::Value*, unsigned>> open{{&value, 0u}};
    while (!open.empty()) {
        const auto [container, depth] = open.back();
        open.pop_back();
        if (!container->isArray() && !container->isObject())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const Json::Value& member : *container)
            open.emplace_back(&member, depth + 1);
    }
    return deepest;
}

// Whether a body that the reader took is nested no deeper than outside JSON may be. Only
// a body with more opening brackets than the limit can be, so most are never walked.
bool withinJsonDepth(std::string_view body, const Json::Value& value) {
    const auto brackets =
        std::count_if(body.begin(), body.end(), [](char c) { return c == '[' || c == '{'; });
    return brackets <= std::ptrdiff_t(lumo::kJsonMaxDepth) || nesting(value) <= lumo::kJsonMaxDepth;
}

bool isInputMessage(uint32_t message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

const Json::Value* findMember(const Json::Value& object, const char* key) {
    return object.find(key, key + std::strlen(key));
}

// A member that is there and holds an unsigned 32-bit number.
bool readUnsigned(const Json::Value& object, const char* key, uint32_t& out) {
    const Json::Value* member = findMember(object, key);
    if (!member || !member->isUInt())
        return false;
    out = member->asUInt();
    return true;
}

OverlayWindow windowFromParams(const QVariantMap& params) {
    OverlayWindow window;
    window.windowId = params.value(QStringLiteral("windowId")).toUInt();
    window.nativeHandle = params.value(QStringLiteral("nativeHandle")).toUInt();
    window.name = params.value(QStringLiteral("name")).toString().toStdString();
    window.bufferName = params.value(QStringLiteral("bufferName")).toString().toStdString();
    window.transparent = params.value(QStringLiteral("transparent")).toBool();
    window.resizable = params.value(QStringLiteral("resizable")).toBool();
    window.noCursor = params.value(QStringLiteral("noCursor")).toBool();
    window.maxWidth = params.value(QStringLiteral("maxWidth")).toInt();
    window.maxHeight = params.value(QStringLiteral("maxHeight")).toInt();
    window.minWidth = params.value(QStringLiteral("minWidth")).toInt();
    window.minHeight = params.value(QStringLiteral("minHeight")).toInt();
    window.dragBorderWidth = params.value(QStringLiteral("dragBorderWidth")).toInt();
    const QVariantMap rect = params.value(QStringLiteral("rect")).toMap();
    window.rect.x = rect.value(QStringLiteral("x")).toInt();
    window.rect.y = rect.value(QStringLiteral("y")).toInt();
    window.rect.width = rect.value(QStringLiteral("width")).toInt();
    window.rect.height = rect.value(QStringLiteral("height")).toInt();
    if (params.contains(QStringLiteral("caption"))) {
        const QVariantMap caption = params.value(QStringLiteral("caption")).toMap();
        window.hasCaption = true;
        window.caption.left = caption.value(QStringLiteral("left")).toInt();
        window.caption.right = caption.value(QStringLiteral("right")).toInt();
        window.caption.top = caption.value(QStringLiteral("top")).toInt();
        window.caption.height = caption.value(QStringLiteral("height")).toInt();
    }
    return window;
}

OverlayHotkey hotkeyFromParams(const QVariantMap& map) {
    OverlayHotkey hotkey;
    hotkey.alt = map.value(QStringLiteral("alt")).toBool();
    hotkey.ctrl = map.value(QStringLiteral("ctrl")).toBool();
    hotkey.shift = map.value(QStringLiteral("shift")).toBool();
    hotkey.passthrough = map.value(QStringLiteral("passthrough")).toBool();
    hotkey.name = map.value(QStringLiteral("name")).toString().toStdString();
    hotkey.keyCode = map.value(QStringLiteral("keyCode")).toUInt();
    return hotkey;
}

QVariantMap notice(const char* type, uint32_t pid) {
    return {{QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("pid"), uint(pid)}};
}

}  // namespace

LumoOverlayPrivate::LumoOverlayPrivate(LumoOverlay* owner)
    : m_owner(owner), m_bodyReader(makeBodyReader()), m_server(tinyipc::IpcServer::create()) {
    m_topicHandlers = {
        {overlaytopic::kGameProcess, &LumoOverlayPrivate::_onGameProcess},
        {overlaytopic::kGameInput, &LumoOverlayPrivate::_onGameInput},
        {overlaytopic::kGameInputIntercept, &LumoOverlayPrivate::_onGameInputIntercept},
        {overlaytopic::kGraphicsWindow, nullptr},
        {overlaytopic::kGraphicsWindowResize, nullptr},
        {overlaytopic::kGraphicsWindowFocus, nullptr},
        {overlaytopic::kGraphicsFps, nullptr},
        {overlaytopic::kGameHotkeyDown, nullptr},
        {overlaytopic::kGameWindowFocused, nullptr},
    };
    // Games can still be registered without a server; none can link then.
    if (!m_server->start(channelName(), this))
        OVERLAY_LOG("LumoOverlayPrivate") << "link server did not start, name=" << channelName();
}

LumoOverlayPrivate::~LumoOverlayPrivate() {
    m_server->stop();
}

bool LumoOverlayPrivate::startOverlay(uint32_t pid, uint32_t threadId, const QVariantMap& params) {
    OVERLAY_LOG("LumoOverlay::startOverlay")
        << "startOverlay, pid=" << pid << ", threadId=" << threadId;
    if (m_windows.count(pid)) {
        OVERLAY_LOG("LumoOverlay::startOverlay") << "startOverlay failed, already exist overlay";
        return false;
    }
    // The helper injects into the process it is given: only a process that shows a game's
    // window, and never this one.
    if (pid == GetCurrentProcessId() || !processHasCandidateWindow(pid)) {
        OVERLAY_LOG("LumoOverlay::startOverlay") << "startOverlay failed, no game window";
        return false;
    }
    MutexHandle mutex(CreateMutexA(nullptr, FALSE, gameMutexName(pid).c_str()));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        OVERLAY_LOG("LumoOverlay::startOverlay") << "startOverlay failed, game already used";
        return false;
    }
    std::vector<OverlayWindow>& windows = m_windows[pid];
    if (params.contains(QStringLiteral("hotkey")))
        m_hotkeys[pid].push_back(hotkeyFromParams(params.value(QStringLiteral("hotkey")).toMap()));
    windows.push_back(windowFromParams(params));
    OverlayHelper::launchOverlayHelper(pid, threadId);
    m_mutexes[pid] = std::move(mutex);
    return true;
}

void LumoOverlayPrivate::stopOverlay(uint32_t pid) {
    OVERLAY_LOG("LumoOverlay::stopOverlay") << "stopOverlay, pid=" << pid;
    forgetGame(pid);
    const auto client = m_clients.find(pid);
    if (client != m_clients.end()) {
        IpcClient* link = client->second;
        m_clients.erase(client);
        m_server->closeClient(link);
    }
}

void LumoOverlayPrivate::forgetGame(uint32_t pid) {
    m_hotkeys.erase(pid);
    m_windows.erase(pid);
    m_mutexes.erase(pid);
}

quint32 LumoOverlayPrivate::processId(uint32_t windowId) const {
    for (const auto& game : m_windows) {
        for (const OverlayWindow& window : game.second) {
            if (window.windowId == windowId)
                return game.first;
        }
    }
    return 0;
}

bool LumoOverlayPrivate::isGameWindow(uint32_t pid, uint32_t window) const {
    const auto game = m_windows.find(pid);
    if (game == m_windows.end())
        return false;
    for (const OverlayWindow& w : game->second) {
        if (w.nativeHandle == window || w.windowId == window)
            return true;
    }
    return false;
}

void LumoOverlayPrivate::sendCommand(uint32_t pid, const OverlayMessage& message) {
    const auto client = m_clients.find(pid);
    if (client != m_clients.end())
        m_server->send(client->second, 0, 0, message);
}

void LumoOverlayPrivate::onClientConnect(IpcClient* client) {
    lumo::guarded("LumoOverlayPrivate::onClientConnect", [&] {
        const uint32_t pid = client->pid();
        OVERLAY_LOG("LumoOverlayPrivate::onClientConnect") << "client connect, pid=" << pid;
        // Any process can find the channel: only a game registered here may link.
        if (!m_windows.count(pid)) {
            OVERLAY_LOG("LumoOverlayPrivate::onClientConnect")
                << "client refused, not registered, pid=" << pid;
            m_server->closeClient(client);
            return;
        }
        client->setSendTimeout(true);
        IpcClient*& current = m_clients[pid];
        IpcClient* previous = current;
        current = client;
        if (previous && previous != client) {
            OVERLAY_LOG("LumoOverlayPrivate::onClientConnect")
                << "client replaces the previous link, pid=" << pid;
            m_server->closeClient(previous);
        }
    });
}

void LumoOverlayPrivate::onClientClose(IpcClient* client) {
    lumo::guarded("LumoOverlayPrivate::onClientClose", [&] {
        const uint32_t pid = client->pid();
        OVERLAY_LOG("LumoOverlayPrivate::onClientClose") << "client close, pid=" << pid;
        const auto current = m_clients.find(pid);
        if (current == m_clients.end() || current->second != client)
            return;  // a link that was replaced: the game lives on over its newer one
        m_clients.erase(current);
        forgetGame(pid);
        emit m_owner->sigOverlay2Channel(notice("ProcessExit", pid));
    });
}

void LumoOverlayPrivate::onClientMessage(IpcClient* client, uint32_t, uint32_t,
                                         const std::string& payload) {
    lumo::guarded("LumoOverlayPrivate::onClientMessage", [&] {
        // One message per input event: the topic and the body are read in place.
        tinyipc::MessageReader in(payload);
        OverlayMessageView message;
        if (!message.read(in) || message.kind != OverlayMessage::kKind)
            return;
        const auto handler = m_topicHandlers.find(message.topic);
        if (handler == m_topicHandlers.end())
            return;
        Json::Value value;
        const char* body = message.body.data();
        bool parsed = false;
        bool deep = false;
        try {
            parsed = m_bodyReader->parse(body, body + message.body.size(), &value, nullptr);
        } catch (const Json::Exception&) {
            deep = true;  // the reader's own limit
        }
        if (parsed && !withinJsonDepth(message.body, value))
            deep = true;
        if (deep) {
            OVERLAY_LOG("LumoOverlayPrivate::onClientMessage")
                << "body dropped, nested deeper than " << lumo::kJsonMaxDepth
                << " levels, pid=" << client->pid();
            return;
        }
        if (!parsed)
            return;
        client->setSendTimeout(true);
        if (handler->second)
            (this->*handler->second)(client, value);
    });
}

void LumoOverlayPrivate::_onGameProcess(IpcClient* client, const Json::Value&) {
    const auto windows = m_windows.find(client->pid());
    if (windows == m_windows.end())
        return;
    OverlayInitConfig config;
    config.processEnabled = true;
    config.directMessageInput = true;
    config.showfps = false;
    config.fpsPosition = 1;
    config.dragMode = 1;
    const auto hotkeys = m_hotkeys.find(client->pid());
    if (hotkeys != m_hotkeys.end())
        config.hotkeys = hotkeys->second;
    config.windows = windows->second;
    m_server->send(client, 0, 0, OverlayMessage::command(config));
}

void LumoOverlayPrivate::_onGameInput(IpcClient* client, const Json::Value& value) {
    uint32_t window = 0, message = 0, wParam = 0, lParam = 0;
    if (!value.isObject() || !readUnsigned(value, "windowId", window) ||
        !readUnsigned(value, "msg", message) || !readUnsigned(value, "wparam", wParam) ||
        !readUnsigned(value, "lparam", lParam)) {
        OVERLAY_LOG("LumoOverlayPrivate::_onGameInput") << "game input dropped, bad members";
        return;
    }
    // The game side may only hand input to the overlay windows of its own game.
    if (!isGameWindow(client->pid(), window) || !isInputMessage(message)) {
        OVERLAY_LOG("LumoOverlayPrivate::_onGameInput")
            << "game input dropped, pid=" << client->pid() << ", window=" << window
            << ", msg=" << message;
        return;
    }
    PostMessageW(reinterpret_cast<HWND>(uintptr_t(window)), message, WPARAM(wParam),
                 LPARAM(lParam));
}

void LumoOverlayPrivate::_onGameInputIntercept(IpcClient* client, const Json::Value& value) {
    const uint32_t pid = client->pid();
    const Json::Value* member = value.isObject() ? findMember(value, "intercepting") : nullptr;
    if (!value.isObject() || (member && !member->isConvertibleTo(Json::booleanValue))) {
        OVERLAY_LOG("LumoOverlayPrivate::_onGameInputIntercept")
            << "intercept dropped, not a bool, pid=" << pid;
        return;
    }
    const bool intercepting = member && member->asBool();
    OVERLAY_LOG("LumoOverlayPrivate::_onGameInputIntercept")
        << "client intercept changed, pid=" << pid << ", intercept=" << intercepting;
    if (!m_clients.count(pid)) {
        OVERLAY_LOG("LumoOverlayPrivate::_onGameInputIntercept") << "no client";
        return;
    }
    emit m_owner->sigGameInputInterceptChanged(pid, intercepting);
}
