// The stand-in's microphone queue: its Qt signals reached by the texts the client's
// callers write, the requests it records, and the objects it is handed out through.
#include <gtest/gtest.h>

#include <QList>
#include <QObject>

#include "client/testing.h"
#include "gexfw/framewindow.h"

namespace ct = client::testing;

namespace {

// Keeps what the queue's Qt signals deliver.
class QueueReceiver : public QObject {
    Q_OBJECT
public:
    // Each list delivered by maixuAdd, one entry per emission, with its order and duplicates kept.
    QList<QList<UID_T>> added;
    QList<quint64> grabbed;

public slots:
    void onAdd(QList<UID_T> uids) { added.append(uids); }
    // Keeps only the target uid, as a 64-bit value so that large uids arrive whole.
    void onGrab(quint32, quint64 toUid, quint32) { grabbed.append(toUid); }
};

// T of `object` by query, null when it answers none.
template <typename T>
comptr<T> query(IUnk* object) {
    // Asks for T by its interface text. A null object or a refused query leaves the result empty.
    void* raw = nullptr;
    comptr<T> out;
    if (object && object->QueryInterface(kz_interface_id<T>::text(), &raw))
        out.attach(static_cast<T*>(raw));
    return out;
}

class MaiXuStandIn : public ::testing::Test {
protected:
    ct::Client client = ct::installClient();
    comptr<ct::ChannelMaiXuList> maiXu = ct::installMaiXuList(client);
};

TEST_F(MaiXuStandIn, QtSignalsConnectByTheClientsTextsOnceWhenUnique) {
    QueueReceiver receiver;
    // Written the way the client's callers write it, with a const reference. Qt normalizes this to
    // "maixuAdd(QList<UID_T>)", which is why receiversOf finds the connection under that form.
    const char* signal = "2maixuAdd(const QList<UID_T>&)";
    EXPECT_TRUE(maiXu->connect(signal, &receiver, "1onAdd(QList<UID_T>)", Qt::UniqueConnection));
    EXPECT_FALSE(maiXu->connect(signal, &receiver, "1onAdd(QList<UID_T>)", Qt::UniqueConnection));
    // A slot spelled with another name of the type is no match for Qt.
    EXPECT_FALSE(maiXu->connect(signal, &receiver, "1onAdd(QList<quint64>)", Qt::UniqueConnection));

    // The list arrives unchanged, so neither the duplicate 7 nor the order is lost.
    emit maiXu->maixuAdd({7, 3, 7});
    EXPECT_EQ(receiver.added, (QList<QList<UID_T>>{{7, 3, 7}}));
    EXPECT_EQ(maiXu->receiversOf("2maixuAdd(QList<UID_T>)"), 1);
    // The record keeps the texts exactly as passed, not the normalized ones.
    EXPECT_EQ(maiXu->calls.calls().value(0),
              "connect(2maixuAdd(const QList<UID_T>&),1onAdd(QList<UID_T>))");
}

TEST_F(MaiXuStandIn, RecordsRequestsWithWholeUidsAndAnswersFromItsFields) {
    comptr<IUnk> service;
    // Reaching the queue through the channel service by name checks that route, not only the
    // fixture's pointer.
    getComRoot()->getService("com.lumo.channelservice", service);
    comptr<ILumoChannelMaiXuList> queue = query<ILumoChannelMaiXuList>(service.get());
    ASSERT_TRUE(queue);
    // queue is what getMaiXuList answers. answers, keyed by method name, feeds the boolean
    // queries, so canPushToMaixu, which has no entry, answers false.
    maiXu->queue = {1, 2};
    maiXu->answers["canJoinMaixu"] = true;

    // 4294967296 is 2^32 and 9007199254740994 is 2^53+2. The records must print both whole, and
    // the bool is recorded as 1.
    queue->pushToMaixu(4294967296ull);
    queue->mutiMaiInvite(9007199254740994ull, true);
    queue->joinMaixu();
    EXPECT_TRUE(queue->canJoinMaixu());
    EXPECT_FALSE(queue->canPushToMaixu(3));
    EXPECT_EQ(queue->getMaiXuList(), (QList<UID_T>{1, 2}));
    // getMaiXuList is answered but not recorded, since the list ends at canPushToMaixu(3).
    EXPECT_EQ(maiXu->calls.calls(),
              (QStringList{"pushToMaixu(4294967296)", "mutiMaiInvite(9007199254740994,1)",
                           "joinMaixu()", "canJoinMaixu()", "canPushToMaixu(3)"}));
}

TEST_F(MaiXuStandIn, IsHandedOutByTheChannelAndHandsOutTheVoiceInformation) {
    comptr<ILumoChannelMaiXuList> queue = query<ILumoChannelMaiXuList>(client.channel.get());
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue.get(), static_cast<ILumoChannelMaiXuList*>(maiXu.get()));
    comptr<ILumoChannelVoiceInfo> voice = query<ILumoChannelVoiceInfo>(queue.get());
    EXPECT_EQ(voice.get(), static_cast<ILumoChannelVoiceInfo*>(client.voice.get()));

    // Once the voice field is cleared, the query for voice information fails.
    maiXu->voice = nullptr;
    EXPECT_FALSE(query<ILumoChannelVoiceInfo>(queue.get()));
}

TEST(MicphoneListWidget, SitsInTheFrameUnderItsNameAndReportsGrabs) {
    GexFrameWindow frame;
    ct::MicphoneListWidget* widget = ct::addMicphoneListWidget(&frame);
    // The widget must be found in the frame by the object name "micphoneListWidget".
    EXPECT_EQ(frame.findChild<GexWidget*>("micphoneListWidget"), widget);
    QueueReceiver receiver;
    ASSERT_TRUE(QObject::connect(widget, SIGNAL(sigSendGrapeRes(quint32, quint64, quint32)),
                                 &receiver, SLOT(onGrab(quint32, quint64, quint32))));
    emit widget->sigSendGrapeRes(1, 9007199254740994ull, 2);
    EXPECT_EQ(receiver.grabbed, (QList<quint64>{9007199254740994ull}));
}

// Receives the checker's answers.
class CheckReceiver : public sigslot::has_slots {
public:
    // Keeps each answered cookie in the order the answers arrive.
    void onResult(uintptr_t cookie) { cookies.push_back(cookie); }
    std::vector<uintptr_t> cookies;
};

TEST_F(MaiXuStandIn, TheCheckerAnswersChecksLaterOnlyWhenItOffersTheSignal) {
    // checkResult stays null until offersCheckResult is set.
    EXPECT_EQ(client.ruler->checkResult(), nullptr);
    client.ruler->offersCheckResult = true;
    CheckReceiver receiver;
    client.ruler->checkResult()->connect(&receiver, &CheckReceiver::onResult);

    // The ids {53,1} are recorded as "prepare({1,53})" and the request text carries "check:1,53".
    const std::string request = client.ruler->prepareCheck({53, 1});
    client.ruler->asyncCheck(88002, 50001, 7, request);
    client.ruler->asyncCheck(88002, 50001, 8, request);
    // asyncCheck answers nothing at once; after two deliveries, cookies 7 and 8 arrive in the
    // order they were asked.
    EXPECT_TRUE(receiver.cookies.empty());
    client.ruler->deliverCheckResults();
    client.ruler->deliverCheckResults();
    EXPECT_EQ(receiver.cookies, (std::vector<uintptr_t>{7, 8}));
    EXPECT_EQ(client.ruler->calls.calls().value(0), "prepare({1,53})");
    EXPECT_EQ(client.ruler->calls.calls().value(1), "asyncCheck(88002,50001,check:1,53)");

    // namedAnswers supplies the named boolean queries; a name without an entry, such as
    // canMuteQueue, answers false.
    client.ruler->namedAnswers["canJoinQueue"] = true;
    EXPECT_TRUE(client.ruler->canJoinQueue());
    EXPECT_FALSE(client.ruler->canMuteQueue());
    // The channel also hands out the checker as the same object the client holds.
    EXPECT_EQ(query<ILumoChannelRulerChecker>(client.channel.get()).get(),
              static_cast<ILumoChannelRulerChecker*>(client.ruler.get()));
}

}  // namespace

#include "maixulist_tests.moc"
