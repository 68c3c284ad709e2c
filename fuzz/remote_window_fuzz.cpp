// The remote windows over whatever the other process sends: the bytes of a socket link cut
// into frames (weftrpc::detail::takeFrames) and read as variants (weftrpc::Stream::read);
// every message then goes to this process's node, which calls the remote window service
// with it (the node's invokeWithVariants), and to the client of the other process's
// service, whose wrapper reads open answers (remotewindow::readOpenAnswer) and page
// errors (remotewindow::readPageError) from it.
// Input: the bytes a link's socket receives: frames of a 32-bit little-endian length and
// one encoded variant. The same bytes are also read as one stream of variants.
// Promises: a variant decodes exactly when the bytes follow the encoding (at most 32
// levels deep), a failed read moves nothing, and what decodes writes back to bytes that
// read to the same value (the same bytes when the map keys came in order); framing takes
// the same messages whatever pieces the bytes arrive in, keeps a partial frame and stops
// at a frame too big or not one whole variant. The node answers every call once, with
// its call id, calls only published methods (never emits a signal for a caller) and
// moves, sizes, shows or closes only browsers in OSR browser mode unless asked to open a
// window; a reused window is one of this process's. The wrapper answers every open
// request once, with a map of ints without "isSuc" (the answer sent for it, when the
// service stayed), and relays a page error only as the other process sent it.
#include <QCoreApplication>
#include <QFuture>
#include <QMetaMethod>
#include <QSharedPointer>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "farobject/qt4farobjectnode.h"
#include "farobject/testing.h"
#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/testing.h"
#include "lumocefcore/window.h"
#include "roomweb/pages/lumoipc.h"
#include "roomweb/pages/lumoremotewindowcalls.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"
#include "weftrpc/link.h"
#include "weftrpc/testing.h"
#include "weftrpc/variant.h"
#include "win32/testing.h"

using weftrpc::Variant;
using weftrpc::detail::Link;

namespace {

// More messages than this add nothing but time.
constexpr size_t kMaxMessages = 48;

// ---- An encoding reader of its own ----

// Reads one variant by the encoding's grammar, independently of the stand-in's decoder:
// false when the bytes from `pos` are not one whole variant.
class Grammar {
public:
    explicit Grammar(const std::string& bytes) : m_bytes(bytes) {}

    bool read(size_t& pos, Variant* out, int depth = 0) {
        if (depth > weftrpc::Stream::kMaxDepth || pos >= m_bytes.size())
            return false;
        const uint8_t type = uint8_t(m_bytes[pos++]);
        uint32_t n = 0;
        switch (type) {
            case 0:
                *out = Variant();
                return true;
            case 1:
                if (pos >= m_bytes.size() || uint8_t(m_bytes[pos]) > 1)
                    return false;
                *out = Variant(m_bytes[pos++] == 1);
                return true;
            case 2:
            case 3:
                if (!word(pos, &n))
                    return false;
                *out = type == 2 ? Variant(int32_t(n)) : Variant(n);
                return true;
            case 4: {
                std::string text;
                if (!string(pos, &text))
                    return false;
                *out = Variant(text);
                return true;
            }
            case 5: {
                if (!word(pos, &n))
                    return false;
                Variant::List list;
                for (uint32_t i = 0; i < n; ++i) {
                    Variant element;
                    if (!read(pos, &element, depth + 1))
                        return false;
                    list.push_back(element);
                }
                *out = Variant(list);
                return true;
            }
            case 6: {
                if (!word(pos, &n))
                    return false;
                Variant::Map map;
                std::string previous;
                for (uint32_t i = 0; i < n; ++i) {
                    std::string key;
                    Variant element;
                    if (!string(pos, &key) || !read(pos, &element, depth + 1))
                        return false;
                    if (i > 0 && !(previous < key))
                        m_inOrder = false;
                    map[key] = element;
                    previous = key;
                }
                *out = Variant(map);
                return true;
            }
            default:
                return false;
        }
    }

    // False once a map's keys came out of order or twice: the written form then differs.
    bool keysInOrder() const { return m_inOrder; }

private:
    bool word(size_t& pos, uint32_t* out) {
        if (m_bytes.size() - pos < 4)
            return false;
        *out = 0;
        for (int i = 3; i >= 0; --i)
            *out = *out << 8 | uint8_t(m_bytes[pos + size_t(i)]);
        pos += 4;
        return true;
    }
    bool string(size_t& pos, std::string* out) {
        uint32_t n = 0;
        if (!word(pos, &n) || m_bytes.size() - pos < n)
            return false;
        *out = m_bytes.substr(pos, n);
        pos += n;
        return true;
    }

    const std::string& m_bytes;
    bool m_inOrder = true;
};

std::string encoded(const Variant& value) {
    weftrpc::Stream stream;
    stream << value;
    return stream.bytes();
}

std::string text(const Variant& value) {
    return fuzz::printable(weftrpc::toText(value));
}

// The input read as one stream of variants, each read checked against the grammar.
void checkStream(const std::string& bytes) {
    weftrpc::Stream stream(bytes);
    Grammar grammar(bytes);
    size_t pos = 0;
    for (int n = 0; n < 256; ++n) {
        size_t expectedEnd = pos;
        Variant expected;
        const bool whole = grammar.read(expectedEnd, &expected);
        Variant value(int32_t(-7));
        const bool read = stream.read(&value);
        FUZZ_CHECK(read == whole, "read " << read << " at " << pos);
        if (!read) {
            FUZZ_CHECK(value == Variant(int32_t(-7)), "a failed read wrote " << text(value));
            Variant again;
            FUZZ_CHECK(!stream.read(&again), "a failed read moved the stream");
            return;
        }
        FUZZ_CHECK(value == expected, text(value) << " read as " << text(expected));
        const std::string written = encoded(value);
        weftrpc::Stream back(written);
        Variant reread;
        FUZZ_CHECK(back.read(&reread) && back.atEnd() && reread == value,
                   "written, " << text(value) << " reads back otherwise");
        FUZZ_CHECK(encoded(reread) == written, "written twice, the bytes differ");
        if (grammar.keysInOrder())
            FUZZ_CHECK(written == bytes.substr(pos, expectedEnd - pos),
                       "written differently: " << text(value));
        pos = expectedEnd;
        if (stream.atEnd())
            return;
    }
}

// ---- Framing ----

struct Framed {
    std::vector<Variant> messages;
    bool ok = true;
    std::string left;
};

// The frames as the encoding defines them.
Framed expectedFrames(const std::string& bytes) {
    Framed out;
    Grammar grammar(bytes);
    size_t pos = 0;
    while (bytes.size() - pos >= 4) {
        uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n << 8 | uint8_t(bytes[pos + size_t(i)]);
        if (n > weftrpc::detail::kMaxFrameBytes) {
            out.ok = false;
            return out;
        }
        if (bytes.size() - pos - 4 < n)
            break;
        size_t end = pos + 4;
        Variant message;
        if (!grammar.read(end, &message) || end != pos + 4 + n) {
            out.ok = false;
            return out;
        }
        out.messages.push_back(message);
        pos = end;
    }
    out.left = bytes.substr(pos);
    return out;
}

Framed takeInPieces(const std::string& bytes, size_t piece) {
    Framed out;
    std::string buffer;
    for (size_t at = 0; at < bytes.size() && out.ok; at += piece) {
        buffer += bytes.substr(at, piece);
        out.ok = weftrpc::detail::takeFrames(
            buffer, [&out](const Variant& message) { out.messages.push_back(message); });
    }
    out.left = buffer;
    return out;
}

std::vector<Variant> checkFraming(const std::string& bytes) {
    const Framed expected = expectedFrames(bytes);
    for (size_t piece : {bytes.size() + 1, size_t(1), size_t(7)}) {
        const Framed got = takeInPieces(bytes, piece);
        FUZZ_CHECK(got.ok == expected.ok,
                   "framing in pieces of " << piece << " answered " << got.ok);
        FUZZ_CHECK(got.messages == expected.messages, got.messages.size()
                                                          << " messages in pieces of " << piece
                                                          << ", not " << expected.messages.size());
        if (got.ok)
            FUZZ_CHECK(got.left == expected.left, "a partial frame changed");
    }
    for (const Variant& message : expected.messages) {
        std::string again = weftrpc::detail::frame(message);
        std::vector<Variant> read;
        FUZZ_CHECK(
            weftrpc::detail::takeFrames(again, [&read](const Variant& m) { read.push_back(m); }) &&
                again.empty() && read.size() == 1 && read[0] == message,
            "a message framed again reads otherwise: " << text(message));
    }
    return expected.messages;
}

// ---- The readers of answers and page errors ----

int intOf(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Bool:
            return v == Variant(true) ? 1 : 0;
        case Variant::Type::Int32:
        case Variant::Type::UInt32:
            return int(v.toUInt32());
        default:
            return 0;
    }
}

QVariantMap expectedOpenAnswer(const Variant& value) {
    QVariantMap map;
    for (const auto& [key, element] : value.toMap())
        map.insert(QString::fromUtf8(key.data(), int(key.size())), intOf(element));
    return map;
}

bool allInts(const QVariantMap& map) {
    return std::all_of(map.begin(), map.end(),
                       [](const QVariant& v) { return v.userType() == QMetaType::Int; });
}

void checkReaders(const Variant& value) {
    weftrpc::Stream answer;
    answer << value;
    const QVariantMap map = remotewindow::readOpenAnswer(answer);
    FUZZ_CHECK(map == expectedOpenAnswer(value) && allInts(map),
               "the open answer of " << text(value));

    weftrpc::Stream data;
    data << value;
    remotewindow::PageError error;
    const bool read = remotewindow::readPageError(data, &error);
    const Variant::List& list = value.toList();
    FUZZ_CHECK(read == (list.size() >= 3), "a page error read " << read);
    if (read)
        FUZZ_CHECK(error.windowId == int(list[0].toUInt32()) &&
                       error.failedUrl == QString::fromStdString(list[1].toString()) &&
                       error.statusCode == int(list[2].toUInt32()),
                   "the page error of " << text(value));
}

// ---- This process's node ----

struct Browser {
    QSharedPointer<LumoCefBrowser> browser;
    std::unique_ptr<LumoIPC> ipc;
    bool osrMode;
    RECT rect;
};

// The node "roomweb" with the service, and three browsers of this process (window ids
// 1001 to 1003: 1001 and 1003 in OSR browser mode, 1003 at a DPI factor of 1.5), made
// first of all so that the corpus can name them.
struct Node {
    std::string centre;
    LumoRemoteWindowService service;
    std::unique_ptr<weftrpc::Qt4FarObjectNode> node;
    std::string endpoint;
    std::vector<Browser> browsers;
    int pageErrors = 0;
    int messages = 0;
    int broadcasts = 0;

    Node() {
        for (int i = 0; i < 3; ++i) {
            BrowserWindowOptions o;
            o.visible = i == 1;
            o.x = 100 * i;
            o.y = 50;
            o.width = 300;
            o.height = 200;
            o.osrBrowserMode = i != 1;
            Browser b{QSharedPointer<LumoCefBrowser>::create(o), nullptr, o.osrBrowserMode, {}};
            b.ipc = std::make_unique<LumoIPC>(nullptr, b.browser.data());
            if (i == 2)
                b.browser->window()->setDpiScale(1.5f);
            QObject::connect(b.ipc.get(), &LumoIPC::ipcMessageArrived, [this] { ++messages; });
            QObject::connect(b.ipc.get(), &LumoIPC::ipcBroadcastMessageArrived,
                             [this] { ++broadcasts; });
            GetWindowRect(b.browser->window()->hwnd(), &b.rect);
            browsers.push_back(std::move(b));
        }
        if (browsers[0].browser->windowId() != 1001)
            fuzz::fail("browsers", __FILE__, __LINE__, "the first browser is not 1001");

        centre = weftrpc::testing::hostServiceCentre(false);
        weftrpc::testing::ServiceWatcher watcher(centre);
        node = std::make_unique<weftrpc::Qt4FarObjectNode>(centre, "roomweb", "alpc");
        node->registerObject(&service);
        QObject::connect(&service, &LumoRemoteWindowService::pageErrored, [this] { ++pageErrors; });
        for (int i = 0; i < 1000 && !watcher.online.count("roomweb"); ++i)
            QCoreApplication::processEvents();
        endpoint = watcher.online["roomweb"];
        if (endpoint.empty())
            fuzz::fail("node", __FILE__, __LINE__, "the node did not come up");
    }

    // What a window looks like from outside.
    struct Look {
        RECT rect;
        bool visible;
        bool topMost;
        bool closed;
        bool operator==(const Look& o) const {
            return rect.left == o.rect.left && rect.top == o.rect.top &&
                   rect.right == o.rect.right && rect.bottom == o.rect.bottom &&
                   visible == o.visible && topMost == o.topMost && closed == o.closed;
        }
    };
    static Look look(LumoCefBrowser* browser) {
        Look l{};
        GetWindowRect(browser->window()->hwnd(), &l.rect);
        l.visible = browser->window()->isVisible();
        l.topMost = browser->window()->isTopMost();
        l.closed = browser->isClosed();
        return l;
    }

    void restore() {
        for (const Browser& b : browsers) {
            minilib::Window* w = b.browser->window();
            w->move(b.rect.left, b.rect.top);
            w->resize(b.rect.right - b.rect.left, b.rect.bottom - b.rect.top);
            w->setTopMost(false);
            if (b.osrMode)
                b.browser->hide();
            else
                b.browser->show();
        }
    }
};

void drain() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

QString methodName(const QObject& object, const Variant& index) {
    const QMetaObject* meta = object.metaObject();
    const int i = int(index.toUInt32());
    return i >= 0 && i < meta->methodCount() ? QString::fromLatin1(meta->method(i).name())
                                             : QString();
}

void checkNode(Node& n, const std::vector<Variant>& messages) {
    n.restore();
    std::vector<Node::Look> before;
    for (const Browser& b : n.browsers)
        before.push_back(Node::look(b.browser.data()));
    n.pageErrors = 0;
    n.messages = 0;
    n.broadcasts = 0;

    std::vector<Variant> heard;
    std::unique_ptr<Link> link = weftrpc::detail::connectTo(n.endpoint);
    FUZZ_CHECK(link, "no link to the node");
    link->setHandlers([&heard](const Variant& m) { heard.push_back(m); }, nullptr);
    drain();  // the node takes the link

    std::vector<Variant> calls;
    bool opened = false;
    int sends = 0;
    int broadcasts = 0;
    {
        weftrpc::detail::ImmediateDelivery immediate;
        for (const Variant& message : messages) {
            const std::string op = message.value("op").toString();
            const size_t heardBefore = heard.size();
            link->send(message);
            if (op == "invoke") {
                calls.push_back(message.value("call"));
                if (message.value("object").toUInt32() == 1) {
                    const QString method = methodName(n.service, message.value("method"));
                    opened = opened || method == "openBrowserWindow";
                    sends += method == "sendMessage";
                    broadcasts += method == "broadCastMessage";
                }
            }
            FUZZ_CHECK(heard.size() == heardBefore + (op == "invoke" || op == "hello" ? 1 : 0),
                       heard.size() - heardBefore << " answers to " << text(message));
        }
    }
    link.reset();
    drain();

    size_t call = 0;
    for (const Variant& answer : heard) {
        const std::string op = answer.value("op").toString();
        if (op == "roots") {
            FUZZ_CHECK(answer.value("objects").toList().size() == 1, "objects " << text(answer));
            continue;
        }
        FUZZ_CHECK(op == "reply" && call < calls.size() && answer.value("call") == calls[call],
                   "answer " << text(answer) << " for call " << call);
        ++call;
        const Variant value = answer.value("value");
        if (value.type() == Variant::Type::Map && value.value("isSuc") == Variant(true)) {
            const int id = value.value("windowId").toInt();
            FUZZ_CHECK(std::any_of(n.browsers.begin(), n.browsers.end(),
                                   [id](const Browser& b) { return b.browser->windowId() == id; }),
                       "a window opened that is none of this process's: " << text(value));
        }
    }
    FUZZ_CHECK(n.pageErrors == 0, "a caller made the service emit pageErrored");
    FUZZ_CHECK(n.messages <= sends && n.broadcasts <= broadcasts * int(n.browsers.size()),
               n.messages << " messages and " << n.broadcasts << " broadcasts delivered");
    for (size_t i = 0; i < n.browsers.size(); ++i) {
        if (!n.browsers[i].osrMode && !opened)
            FUZZ_CHECK(Node::look(n.browsers[i].browser.data()) == before[i],
                       "a browser not in OSR mode changed");
    }
}

// ---- The client of the other process's service ----

Variant serviceDescription(uint32_t id) {
    const QMetaObject& meta = LumoRemoteWindowService::staticMetaObject;
    Variant::List methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() != QMetaMethod::Method)
            continue;
        methods.push_back(Variant::Map{{"name", m.name().toStdString()},
                                       {"params", int32_t(m.parameterCount())},
                                       {"index", uint32_t(i)}});
    }
    return Variant::Map{{"id", id}, {"name", "remoteowindowservice"}, {"methods", methods}};
}

struct Request {
    QFuture<QVariantMap> future;
    Variant call;
    bool isCreateOsrWin;
};

// What a request answers for the reply value sent for it: made here (the client process,
// with no app, makes nothing) when the other process did not make a window this process
// makes.
QVariantMap expectedResult(const Request& r, const Variant& value) {
    QVariantMap map = expectedOpenAnswer(value);
    const bool isSuc = map.value("isSuc", true).toBool();
    if (!isSuc && !r.isCreateOsrWin)
        return QVariantMap();
    map.remove("isSuc");
    return map;
}

void checkClient(const std::vector<Variant>& messages) {
    std::unique_ptr<Link> peer;
    std::vector<Variant> heard;
    weftrpc::detail::Server server("fuzz-osr", false, [&](std::unique_ptr<Link> link) {
        peer = std::move(link);
        peer->setHandlers([&heard](const Variant& m) { heard.push_back(m); }, nullptr);
    });
    auto client = std::make_unique<LumoRemoteWindowServiceClient>(QStringLiteral("lumocefosr"));
    LumoRemoteWindowServiceWrapper* wrapper = client->wrapper();
    std::vector<remotewindow::PageError> relayed;
    QObject::connect(wrapper, &LumoRemoteWindowServiceWrapper::pageErrored,
                     [&relayed](int windowId, const QString& url, int status) {
                         relayed.push_back({windowId, url, status});
                     });
    client->added("lumocefosr", server.name(), 0, 0);
    drain();
    FUZZ_CHECK(peer, "the client did not connect");

    std::vector<Request> requests;
    {
        weftrpc::detail::ImmediateDelivery immediate;
        peer->send(
            Variant::Map{{"op", "roots"}, {"objects", Variant::List{serviceDescription(1)}}});
        FUZZ_CHECK(wrapper->remoteObjectId() == 1, "the service was not found");
        const QVariantMap options{{"url", "https://p.test/"}, {"ensureForeground", 1}};
        for (bool osr : {false, true}) {
            const size_t sent = heard.size();
            QFuture<QVariantMap> future = wrapper->openBrowserWindow(options, osr);
            FUZZ_CHECK(heard.size() == sent + 1, "the open request was not sent");
            requests.push_back({future, heard.back().value("call"), osr});
        }
        for (const Variant& message : messages)
            peer->send(message);
        wrapper->moveWindow(1001, 5, 5);
        requests.push_back({wrapper->openBrowserWindow(options, true), Variant(), true});
    }
    drain();
    wrapper->closeAllPendingOpenRequests();
    drain();

    bool removed = false;
    std::vector<remotewindow::PageError> sent;
    for (const Variant& message : messages) {
        const std::string op = message.value("op").toString();
        removed = removed || op == "removed";
        remotewindow::PageError error;
        weftrpc::Stream data;
        data << message.value("data");
        if (op == "signal" && remotewindow::readPageError(data, &error))
            sent.push_back(error);
    }
    size_t next = 0;
    for (const remotewindow::PageError& e : relayed) {
        while (next < sent.size() &&
               !(sent[next].windowId == e.windowId && sent[next].failedUrl == e.failedUrl &&
                 sent[next].statusCode == e.statusCode))
            ++next;
        FUZZ_CHECK(next < sent.size(), "a page error relayed that was not sent: " << e.windowId);
        ++next;
    }

    for (const Request& r : requests) {
        FUZZ_CHECK(r.future.isFinished() && r.future.resultCount() == 1,
                   "an open request not answered once");
        const QVariantMap result = r.future.result();
        FUZZ_CHECK(!result.contains("isSuc") && allInts(result),
                   "a result with isSuc or a non-int");
        const Variant* reply = nullptr;
        for (const Variant& message : messages) {
            // The client reads a call's id as a number, of whichever type.
            if (message.value("op").toString() == "reply" && !r.call.isNull() &&
                message.value("call").toUInt32() == r.call.toUInt32()) {
                reply = &message;
                break;
            }
        }
        const bool answered = reply && result == expectedResult(r, reply->value("value"));
        FUZZ_CHECK(answered || result.isEmpty(), "a result that no answer gave");
        if (reply && !removed)
            FUZZ_CHECK(answered, "an answer lost: " << text(*reply));
    }
    client.reset();
    drain();
}

struct World {
    Node node;
};

World& world() {
    static World* w = new World;
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    World& w = world();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkStream(bytes);
    std::vector<Variant> messages = checkFraming(bytes);
    if (messages.size() > kMaxMessages)
        messages.resize(kMaxMessages);
    for (const Variant& message : messages) {
        checkReaders(message);
        checkReaders(message.value("value"));
        checkReaders(message.value("data"));
    }
    checkNode(w.node, messages);
    checkClient(messages);

    lumocefcore::testing::reset();
    farobject::testing::clearCallsReceived();
    win32::testing::clearWindowPosCalls();
    kzbase::testing::clearLog();
    return 0;
}
