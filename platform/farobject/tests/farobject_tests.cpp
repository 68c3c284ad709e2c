/*
 * Tests a published QObject seen from afar. A node registers Published objects under "svc" with a
 * service centre hosted for the test. A watcher learns the node's address, and a client connected
 * there reports root objects to a Listener. The tests then find methods, call them and connect to
 * signals. Through farobject::testing they also change how answers arrive, drop the node, and let
 * an object outlive its client. Fixture members are built in declaration order (centre, watcher,
 * object, node), and the constructor then registers the object and waits until the client has seen
 * it.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>

#include "farobject/farobjectclient.h"
#include "farobject/qt4farobjectnode.h"
#include "farobject/testing.h"
#include "weftrpc/service_registry.h"
#include "weftrpc/testing.h"

namespace ft = farobject::testing;
using weftrpc::Variant;

// An object with methods of the kinds a node publishes.
class Published : public QObject {
    Q_OBJECT
public:
    // The object name is what the client reports as the remote object's name.
    explicit Published(const QString& name) { setObjectName(name); }

    // The map is taken by value, so the answer is the caller's map with "flag" added.
    Q_INVOKABLE QVariantMap echo(QVariantMap options, bool flag) {
        options.insert(QStringLiteral("flag"), flag);
        return options;
    }
    // Both overloads are published in declaration order, so findMethod("add")[0] is this
    // two-parameter one.
    Q_INVOKABLE int add(int a, int b) { return a + b; }
    Q_INVOKABLE int add(int a) { return a; }
    // The value lies above the int32 range, so the answer must come back as uint32 to compare
    // equal.
    Q_INVOKABLE uint handle() { return 0xFFFFFF97u; }
    // Returns nothing but records the text and the id count, for example "t" and [1,2] give "t:2".
    Q_INVOKABLE void note(QString text, QVariantList ids) {
        notes << text + QLatin1Char(':') + QString::number(ids.size());
    }
    Q_INVOKABLE void emitError(int id, QString url, int code) { emit pageErrored(id, url, code); }
    // The test polls this count to know that the node has connected its relay to the signal.
    int errorListeners() const { return receivers(SIGNAL(pageErrored(int, QString, int))); }

    QStringList notes;

signals:
    void pageErrored(int windowId, QString failedUrl, int statusCode);

private slots:
    // A private slot, so it is not published.
    void hidden() {}
};

namespace {

using Watcher = weftrpc::testing::ServiceWatcher;

// Ids are appended in the order they arrive, so tests can index them by order of appearance.
struct Listener : weftrpc::FarObjectClient::Listener {
    void rootObjectsAdded(const std::vector<uint32_t>& ids) override {
        added.insert(added.end(), ids.begin(), ids.end());
    }
    void rootObjectRemoved(uint32_t id) override { removed.push_back(id); }
    std::vector<uint32_t> added;
    std::vector<uint32_t> removed;
};

struct Answer {
    bool heard = false;
    Variant value;
    Qt::HANDLE thread = nullptr;
};

// The reply callback: `receiver` is the Answer passed to invoke, and `heard` is set last, after
// the value and thread.
void keepAnswer(void* receiver, weftrpc::Stream& reply) {
    auto* answer = static_cast<Answer*>(receiver);
    reply.read(&answer->value);
    answer->thread = QThread::currentThreadId();
    answer->heard = true;
}

class FarObjects : public ::testing::Test {
protected:
    FarObjects() {
        node.registerObject(&first);
        client = connect();
    }

    std::unique_ptr<weftrpc::FarObjectClient> connect() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.online.count("svc"); }, 3000));
        auto c =
            std::make_unique<weftrpc::FarObjectClient>("svc", watcher.online["svc"], &listener);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !listener.added.empty(); }, 3000));
        return c;
    }

    // The unique_ptr takes what getFarObject returns, which is null for an unknown id.
    std::unique_ptr<weftrpc::FarObject> object(uint32_t id) {
        return std::unique_ptr<weftrpc::FarObject>(client->getFarObject(id));
    }

    // Picks the first overload whose parameter count matches, so {2,3} calls add(int,int) and
    // {"x"} calls add(int). Returns false when no overload matches.
    bool call(weftrpc::FarObject& o, const char* method, std::vector<Variant> arguments,
              Answer* answer) {
        for (const weftrpc::MetaMethod& m : o.metaObject()->findMethod(method)) {
            if (m.parameterCount() == int(arguments.size()))
                return o.invoke(m, arguments, &keepAnswer, answer);
        }
        return false;
    }

    const std::string connection = weftrpc::testing::hostServiceCentre(false);
    Watcher watcher{connection};
    Published first{QStringLiteral("remoteowindowservice")};
    weftrpc::Qt4FarObjectNode node{connection, "svc", "alpc"};
    Listener listener;
    std::unique_ptr<weftrpc::FarObjectClient> client;
};

TEST_F(FarObjects, AClientSeesTheRootObjectsWithTheirPublishedMethods) {
    ASSERT_EQ(listener.added.size(), 1u);
    auto o = object(listener.added[0]);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->objectName(), "remoteowindowservice");
    EXPECT_EQ(o->metaObject()->findMethod("add").size(), 2u) << "both overloads, in order";
    EXPECT_EQ(o->metaObject()->findMethod("add")[0].parameterCount(), 2);
    EXPECT_TRUE(o->metaObject()->findMethod("hidden").empty()) << "a private slot";
    EXPECT_TRUE(o->metaObject()->findMethod("pageErrored").empty()) << "a signal";
    EXPECT_TRUE(o->metaObject()->findMethod("deleteLater").empty()) << "QObject's own";
    EXPECT_EQ(client->getFarObject(999), nullptr);

    // An object registered after the client connected reaches the listener as a further id, and
    // unregistering it reports that same id as removed.
    Published second(QStringLiteral("second"));
    node.registerObject(&second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.added.size() == 2; }, 3000));
    node.unregisterObject(&second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.removed.size() == 1; }, 3000));
    EXPECT_EQ(listener.removed[0], listener.added[1]);
    {
        Published third(QStringLiteral("third"));
        node.registerObject(&third);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.added.size() == 3; }, 3000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.removed.size() == 2; }, 3000))
        << "a published object deleted is withdrawn";
}

TEST_F(FarObjects, CallsTurnVariantsIntoTheMethodsTypesAndAnswerTheResult) {
    auto o = object(listener.added[0]);
    struct Case {
        const char* name;
        const char* method;
        std::vector<Variant> arguments;
        Variant answer;
    };
    const Variant::Map options{{"url", "u"}, {"width", 800}};
    Variant::Map echoed = options;
    echoed["flag"] = true;
    // clang-format off
    const Case cases[] = {
        {"map and bool",               "echo",   {options, true},             echoed},
        {"the overload by its count",  "add",    {2, 3},                      5},
        {"a number from a bool",       "add",    {true, uint32_t(4)},         5},
        {"a text that is no number",   "add",    {"x"},                       0},
        {"unsigned answer",            "handle", {},                          uint32_t(0xFFFFFF97)},
        {"no answer",                  "note",   {"t", Variant::List{1, 2}},  Variant()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        ASSERT_TRUE(call(*o, c.method, c.arguments, &answer));
        // By default the answer comes from the event loop, so qWaitFor must spin it.
        EXPECT_FALSE(answer.heard) << "from the event loop by default";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.heard; }, 3000));
        EXPECT_EQ(answer.value, c.answer) << weftrpc::toText(answer.value);
    }
    EXPECT_EQ(first.notes, QStringList{"t:2"});
    // The log records each call as service, object name, method and arguments as text, with
    // unsigned numbers ending in "u".
    EXPECT_EQ(
        ft::callsReceived(),
        (QStringList{"svc remoteowindowservice.echo({\"url\":\"u\",\"width\":800},true)",
                     "svc remoteowindowservice.add(2,3)", "svc remoteowindowservice.add(true,4u)",
                     "svc remoteowindowservice.add(\"x\")", "svc remoteowindowservice.handle()",
                     "svc remoteowindowservice.note(\"t\",[1,2])"}));

    Answer wrongCount;
    const weftrpc::MetaMethod add2 = o->metaObject()->findMethod("add")[0];
    // The message is sent, so invoke answers true. The node then refuses the call for its wrong
    // argument count and answers null.
    ASSERT_TRUE(o->invoke(add2, {1}, &keepAnswer, &wrongCount));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrongCount.heard; }, 3000));
    EXPECT_TRUE(wrongCount.value.isNull()) << "nothing called";
}

TEST_F(FarObjects, SignalsReachTheirConnectionsUntilDisconnected) {
    auto o = object(listener.added[0]);
    std::vector<Variant> heard;
    // Each emission arrives as one Variant: the list of the signal's arguments.
    weftrpc::FarObjectSignalConnection connection =
        o->connectSignal("pageErrored", [&heard](weftrpc::Stream& data) {
            Variant v;
            data.read(&v);
            heard.push_back(v);
        });
    EXPECT_TRUE(connection.isConnected());
    // The node makes the connection from its event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.errorListeners() > 0; }, 3000));
    first.emitError(5, QStringLiteral("http://x/"), -105);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 3000));
    EXPECT_EQ(heard[0], Variant(Variant::List{5, "http://x/", -105}));
    connection.disconnect();
    EXPECT_FALSE(connection.isConnected());
    first.emitError(6, QString(), 0);
    // Gives a stray delivery time to arrive before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(FarObjects, AnswersComeInsideTheCallHeldOrFromAnotherThreadWhenTestsSaySo) {
    auto o = object(listener.added[0]);

    // In this mode the answer is delivered before call returns.
    ft::setAnswerMode(ft::AnswerMode::InsideCall);
    Answer inside;
    ASSERT_TRUE(call(*o, "add", {1, 2}, &inside));
    EXPECT_TRUE(inside.heard);
    EXPECT_EQ(inside.value, Variant(3));

    // Held answers wait until releaseAnswers, which delivers them before it returns.
    ft::setAnswerMode(ft::AnswerMode::Held);
    Answer held;
    ASSERT_TRUE(call(*o, "add", {2, 2}, &held));
    ASSERT_TRUE(QTest::qWaitFor([] { return ft::heldAnswers() == 1; }, 3000));
    EXPECT_FALSE(held.heard);
    ft::releaseAnswers();
    EXPECT_EQ(held.value, Variant(4));

    ft::setAnswerMode(ft::AnswerMode::FromOtherThread);
    Answer other;
    ASSERT_TRUE(call(*o, "add", {3, 2}, &other));
    QTest::qWait(20);
    // Waits for the answering threads, so `other` is filled by a thread other than the test's.
    ft::waitForAnswerThreads();
    ASSERT_TRUE(other.heard);
    EXPECT_EQ(other.value, Variant(5));
    EXPECT_NE(other.thread, QThread::currentThreadId());
}

TEST_F(FarObjects, ADroppedNodeLeavesTheCentreAndAnswersNoMore) {
    auto o = object(listener.added[0]);
    EXPECT_FALSE(ft::dropNode("nobody"));
    ASSERT_TRUE(ft::dropNode("svc"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.online.empty(); }, 3000));
    EXPECT_EQ(watcher.heard.back(), "-svc");
    Answer late;
    // The call's own result is not checked; only the absence of any answer is.
    call(*o, "add", {1, 1}, &late);
    QTest::qWait(20);
    EXPECT_FALSE(late.heard);
    EXPECT_TRUE(ft::findNode("svc", nullptr)) << "the node itself stays with its owner";
}

TEST_F(FarObjects, AnObjectOutlivingItsClientCallsNowhere) {
    auto o = object(listener.added[0]);
    weftrpc::FarObjectSignalConnection connection = o->connectSignal("pageErrored", nullptr);
    // The client is destroyed before the object and its signal connection, which must still answer
    // without it.
    client.reset();
    Answer answer;
    EXPECT_FALSE(call(*o, "add", {1, 1}, &answer));
    EXPECT_FALSE(connection.isConnected());
    connection.disconnect();
}

TEST(FarObjectNode, WithoutACentreNobodyReachesIt) {
    Published object(QStringLiteral("o"));
    // With an empty centre address, registering still succeeds, but a client given an unreachable
    // address hears of no objects.
    weftrpc::Qt4FarObjectNode node("", "alone", "alpc");
    EXPECT_TRUE(node.registerObject(&object));
    Listener listener;
    weftrpc::FarObjectClient client("alone", "lumorpc-nowhere", &listener);
    QTest::qWait(20);
    EXPECT_TRUE(listener.added.empty());
}

}  // namespace

#include "farobject_tests.moc"
