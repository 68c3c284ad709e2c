// The channel's diversion settings and the chat bubbles as a page and the back end reach
// them, through the objects' meta-objects by name. The pushed UseBubbleUnicast is made
// from the schema that roomweb registered when it loaded. It links no code of roomweb.
#include "lumoclient_messaging.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"

namespace ct = client::testing;

namespace {

// Every connection the factory makes, in creation order. The vector is allocated once and never
// freed, so it outlives the destruction of other statics.
std::vector<comptr<ct::ServiceConnection>>& links() {
    static auto* made = new std::vector<comptr<ct::ServiceConnection>>;
    return *made;
}

// The connection made last for `appId` (each channel entry makes its own).
comptr<ct::ServiceConnection> linkOf(uint32_t appId) {
    // Searches from the newest back, so when a second entry opens the same app id the newer
    // connection wins; an empty comptr means none was made.
    for (auto it = links().rbegin(); it != links().rend(); ++it) {
        if ((*it)->serviceId == appId)
            return *it;
    }
    return {};
}

// Upper-case hex with one space between bytes, e.g. bytes 0x01 0xAB give "01 AB". `digits` holds
// two digits, a space and the terminator; the final space is dropped, and empty input gives "".
std::string hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", b);
        out += digits;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Writes the lowest byte first, e.g. 300 in 4 bytes gives 2C 01 00 00.
void appendLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

// The back end's push: codes 300 and 123, then the inner packet (a leading word, the
// types 9001 and 1001, the payload and two empty extra maps) with its 16-bit length.
std::string pushOf(const std::string& payload) {
    // The inner packet is 22 bytes plus the payload and the frame adds 10, so an empty payload
    // gives a 32-byte frame. Each length field holds 2 bytes, so only sizes below 65536 are
    // written whole.
    std::string inner;
    appendLittleEndian(inner, 0, 4);
    appendLittleEndian(inner, 9001, 4);
    appendLittleEndian(inner, 1001, 4);
    appendLittleEndian(inner, payload.size(), 2);
    inner += payload;
    appendLittleEndian(inner, 0, 4);
    appendLittleEndian(inner, 0, 4);
    std::string frame;
    appendLittleEndian(frame, 300, 4);
    appendLittleEndian(frame, 123, 4);
    appendLittleEndian(frame, inner.size(), 2);
    return frame + inner;
}

// A serialised UseBubbleUnicast from its text form; empty when the schema is missing.
std::string unicastOf(const char* text) {
    // The type is found by its full name in the generated pool, so it exists only once compiled
    // code that registers it has been loaded.
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
            "com.lumo.ent.mobile.bubble.domain.pb.UseBubbleUnicast");
    if (!descriptor)
        return {};
    // New() on the prototype gives a fresh message owned by the unique_ptr.
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    // A text that fails to parse also gives an empty string, and pushOf then wraps an empty
    // payload.
    if (!google::protobuf::TextFormat::ParseFromString(text, message.get()))
        return {};
    return message->SerializeAsString();
}

class BubbleListener : public QObject {
    Q_OBJECT
public slots:
    void onChanged(quint32 id) { std::printf("  bubbleChanged(%u)\n", id); }
};

}  // namespace

void installMessagingLinks() {
    // Each new component is numbered 1, 2, … by how many were made before it and is kept in
    // links(). AddRef gives the returned raw pointer its own reference beside the one the vector
    // holds. The double cast picks the IUnk reached through ILumoServiceConnectionEx.
    kzbase::testing::setComponentFactory("com.lumo.serviceconnection", [] {
        comptr<ct::ServiceConnection> c = ct::make<ct::ServiceConnection>();
        c->nextConnection = uint32_t(links().size() + 1);
        links().push_back(c);
        c->AddRef();
        return static_cast<IUnk*>(static_cast<ILumoServiceConnectionEx*>(c.get()));
    });
}

void walkMessaging(QObject* lumoRoot) {
    // findChild searches all descendants by objectName, not only direct children.
    QObject* channel = lumoRoot ? lumoRoot->property("Channel").value<QObject*>() : nullptr;
    QObject* legacy = channel ? channel->findChild<QObject*>(QStringLiteral("LegacyUI")) : nullptr;
    // The connection for app id 10310 is the one whose sent bytes are printed below.
    comptr<ct::ServiceConnection> diversion = linkOf(10310);
    if (!legacy || !diversion) {
        std::printf("lumoclient: no LegacyUI or no diversion link\n");
        return;
    }
    std::printf("lumoclient: the page sends the four diversion requests through LegacyUI\n");
    QMetaObject::invokeMethod(legacy, "requestSetDiversionWay", Q_ARG(bool, true),
                              Q_ARG(bool, false), Q_ARG(quint32, 88001));
    QMetaObject::invokeMethod(legacy, "requestModifyAutoDiversionTime", Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 600));
    QMetaObject::invokeMethod(legacy, "requestAddFixTimeJumpedChannel", Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 88002), Q_ARG(QString, QStringLiteral("20:00")),
                              Q_ARG(QString, QStringLiteral("21:30")), Q_ARG(quint32, 0));
    QMetaObject::invokeMethod(legacy, "requestDeleteFixTimeJumpedChannel", Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 88002), Q_ARG(QString, QStringLiteral("20:00")),
                              Q_ARG(QString, QStringLiteral("21:30")));
    std::printf("  the connection of app id 10310 received:\n");
    // calls() lists every send recorded on this connection, including any made before this walk.
    for (const std::string& bytes : diversion->sentBytes.calls())
        std::printf("    %2zu bytes: %s\n", bytes.size(), hex(bytes).c_str());
    // A fifth request with a 20:00 to 20:10 window. Only message boxes are printed for it, and
    // shownBoxes() lists every box shown so far, not just this one.
    QMetaObject::invokeMethod(legacy, "requestAddFixTimeJumpedChannel", Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 88002), Q_ARG(QString, QStringLiteral("20:00")),
                              Q_ARG(QString, QStringLiteral("20:10")), Q_ARG(quint32, 0));
    for (const gexfw::testing::ShownBox& box : gexfw::testing::shownBoxes())
        std::printf("  a window of 10 minutes: message box \"%s\": \"%s\"\n", qPrintable(box.title),
                    qPrintable(box.text));

    QObject* message = channel->findChild<QObject*>(QStringLiteral("ChannelMessage"));
    QObject* bubble = nullptr;
    // The bubble object is recognised by its bubbleChanged(quint32) signal, not by a name; if
    // several children have it, the last one wins.
    for (QObject* child : message ? message->children() : QObjectList()) {
        if (child->metaObject()->indexOfSignal("bubbleChanged(quint32)") >= 0)
            bubble = child;
    }
    comptr<ct::ServiceConnection> push = linkOf(15012);
    if (!bubble || !push) {
        std::printf("lumoclient: no bubble object or no bubble link\n");
        return;
    }
    BubbleListener listener;
    QObject::connect(bubble, SIGNAL(bubbleChanged(quint32)), &listener, SLOT(onChanged(quint32)));
    const std::string frame =
        pushOf(unicastOf("appid: \"pclumo\" hasUsed: true bubble { id: 42 }"));
    std::printf("lumoclient: the back end pushes bubble 42 (%zu bytes) on app id 15012\n",
                frame.size());
    // The log size is taken before the push, so only the lines it causes are printed.
    const size_t lines = kzbase::testing::logLines().size();
    // The frame is delivered on the connection that was opened last.
    push->deliverData(push->lastOpened(), frame);
    // Prints every write so far with this tag, not only those from this push.
    for (const gexfw::testing::SettingWrite& w : gexfw::testing::settingWrites()) {
        if (w.tag == QLatin1String("config/skin/curchannelbubbleskinid"))
            std::printf("  setting %s = %s\n", qPrintable(w.tag), qPrintable(w.value));
    }
    const std::vector<kzbase::testing::LogLine> all = kzbase::testing::logLines();
    for (size_t i = lines; i < all.size(); ++i)
        std::printf("  logged (%s): %s\n", all[i].tag.c_str(), all[i].textUtf8().c_str());
}

#include "lumoclient_messaging.moc"
