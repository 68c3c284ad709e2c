/*
 * Exposes the client's microphone queue to pages as the "MaixuList" object. Each page method
 * forwards through _ask to the same-named queue method: uid arguments come in as page numbers
 * (qreal) and go through the page-uid rule, and uid answers go back as numbers. _initialize
 * connects the queue's Qt signals through the kRelays table. Signals without uids go straight to
 * page signals, and the rest pass through on_ slots that convert uids before re-emitting. The
 * queue service is looked up anew on every call.
 */
#include "roomweb/channel/lumochannelmaixlist.h"

#include <QMetaType>
#include <type_traits>
#include <utility>

#include "client/maixulist.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/comservice.h"

namespace {

const char* const kTag = "cefchannel";

using Queue = ILumoChannelMaiXuList;

// A page's argument in the client's form: uids through the page-uid rule, the rest as is.
template <typename P, typename A>
P toClient(A value) {
    // Only floating-point values bound for UID_T go through uidFromPage. Everything else, such as
    // a quint32 style or a bool accept, is plainly converted.
    if constexpr (std::is_same_v<P, UID_T> && std::is_floating_point_v<A>)
        return lumo::uidFromPage(value);
    else
        return P(value);
}

// The client's answer in the page's form: uids as numbers, the rest as is.
template <typename T>
T toPage(T value) {
    // Returns any other type unchanged. Overload resolution picks the non-template UID_T and
    // QList<UID_T> forms when they match exactly.
    return value;
}
qreal toPage(UID_T uid) {
    return qreal(uid);
}
QList<qreal> toPage(const QList<UID_T>& uids) {
    return toQrealList(uids);
}

// A Qt signal of the client's queue and what it reaches here: a signal of the same
// signature, or the slot that turns its uids into numbers.
struct Relay {
    // The strings follow Qt's SIGNAL/SLOT encoding: a leading "2" marks a signal and a "1" marks a
    // slot. Rows ending in a signal forward it directly; rows ending in a slot reach an on_
    // method.
    const char* clientSignal;
    const char* receiver;
};

// clang-format off
const Relay kRelays[] = {
    {"2maixuStyleChanged(int)",                   "2maixuStyleChanged(int)"},
    {"2maixuRemoveAll()",                         "2maixuRemoveAll()"},
    {"2maixuOverMax()",                           "2maixuOverMax()"},
    {"2multiMaiNumberOvered()",                   "2multiMaiNumberOvered()"},
    {"2maixuAdd(const QList<UID_T>&)",            "1on_maixuAdd(QList<UID_T>)"},
    {"2maixuRemove(const QList<UID_T>&)",         "1on_maixuRemove(QList<UID_T>)"},
    {"2maixuMoved(UID_T, UID_T)",                 "1on_maixuMoved(UID_T, UID_T)"},
    {"2maixuMaiTurn(UID_T, quint32)",             "1on_maixuMaiTurn(UID_T, quint32)"},
    {"2maixuResetMaiTime(UID_T, UID_T, quint32)", "1on_maixuResetMaiTime(UID_T, UID_T, quint32)"},
    {"2maixuTimeChanged(UID_T, quint32)",         "1on_maixuTimeChanged(UID_T, quint32)"},
    {"2multiMaiChanged(UID_T, UID_T, bool)",      "1on_multiMaiChanged(UID_T, UID_T, bool)"},
    {"2multiMaiFinished(UID_T)",                  "1on_multiMaiFinished(UID_T)"},
    {"2multiMaiInvited(UID_T)",                   "1on_multiMaiInvited(UID_T)"},
    {"2multiMaiInviteReplyed(UID_T, bool)",       "1on_multiMaiInviteReplyed(UID_T, bool)"},
    {"2maixuControlled(UID_T)",                   "1on_maixuControlled(UID_T)"},
    {"2maixuReleased(UID_T)",                     "1on_maixuReleased(UID_T)"},
    {"2maixuForbade(UID_T)",                      "1on_maixuForbade(UID_T)"},
    {"2maixuAllowed(UID_T)",                      "1on_maixuAllowed(UID_T)"},
    {"2maixuAdd2(const QList<UID_T>&, qint32)",   "1on_maixuAdd2(QList<UID_T>, qint32)"},
};
// clang-format on

}  // namespace

LumoChannelMaixList::LumoChannelMaixList(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "MaixuList", Reach::DynamicProperty) {
    // Once per process, so that uid lists can travel in queued signals.
    static const bool registered = [] {
        // Registered under these names so that the lists can be carried by queued connections.
        qRegisterMetaType<QList<quint64>>("QList<quint64>");
        qRegisterMetaType<QList<qreal>>("QList<qreal>");
        return true;
    }();
    Q_UNUSED(registered);
    startWhenJoined();
}

void LumoChannelMaixList::_initialize() {
    comptr<Queue> queue = getServiceInterface<Queue>(comRoot(), lumo::service::kChannelService);
    // Without the queue service no relays are made, and pages get no queue signals. Requests still
    // look up the service on each call.
    if (!queue) {
        LUMO_LOG(kTag, 1) << "LumoChannelMaixList _initialize: no microphone queue";
        return;
    }
    // UniqueConnection keeps a repeated _initialize from delivering each signal twice.
    for (const Relay& relay : kRelays)
        queue->connect(relay.clientSignal, this, relay.receiver, Qt::UniqueConnection);
}

// The parameter types P come from the member pointer, and each argument is converted for its own
// parameter. void requests return nothing and do nothing without the service. Other requests
// return the page form of the answer, or a default Answer (0, false or an empty list) when the
// service is missing; the same default is guarded's fallback.
template <typename R, typename... P, typename... A>
auto LumoChannelMaixList::_ask(const char* where, R (Queue::*request)(P...), A... args) {
    auto queue = [this] {
        return getServiceInterface<Queue>(comRoot(), lumo::service::kChannelService);
    };
    if constexpr (std::is_void_v<R>) {
        lumo::guarded(where, [&] {
            if (comptr<Queue> q = queue())
                ((*q).*request)(toClient<P>(args)...);
        });
    } else {
        using Answer = decltype(toPage(std::declval<R>()));
        return lumo::guarded(where, Answer(), [&] {
            comptr<Queue> q = queue();
            // For example, isInMutiMai(uid) turns the qreal into a UID_T through uidFromPage and
            // returns the queue's bool as is.
            return q ? toPage(((*q).*request)(toClient<P>(args)...)) : Answer();
        });
    }
}

// clang-format off
qreal LumoChannelMaixList::getCurrentSpeaker()                          { return _ask(__func__, &Queue::getCurrentSpeaker); }
QList<qreal> LumoChannelMaixList::getMaiXuList()                        { return _ask(__func__, &Queue::getMaiXuList); }
quint32 LumoChannelMaixList::getMaiXuStyle()                            { return _ask(__func__, &Queue::getMaiXuStyle); }
bool LumoChannelMaixList::canPushToMaixu(qreal uid)                     { return _ask(__func__, &Queue::canPushToMaixu, uid); }
void LumoChannelMaixList::pushToMaixu(qreal uid)                        { _ask(__func__, &Queue::pushToMaixu, uid); }
bool LumoChannelMaixList::canMove2TopMaixu(qreal uid)                   { return _ask(__func__, &Queue::canMove2TopMaixu, uid); }
void LumoChannelMaixList::move2TopMaixu(qreal uid)                      { _ask(__func__, &Queue::move2TopMaixu, uid); }
bool LumoChannelMaixList::canJoinMaixu()                                { return _ask(__func__, &Queue::canJoinMaixu); }
void LumoChannelMaixList::joinMaixu()                                   { _ask(__func__, &Queue::joinMaixu); }
quint32 LumoChannelMaixList::getMaixuTime()                             { return _ask(__func__, &Queue::getMaixuTime); }
QList<qreal> LumoChannelMaixList::getMultiMaiList()                     { return _ask(__func__, &Queue::getMultiMaiList); }
void LumoChannelMaixList::kongMai()                                     { _ask(__func__, &Queue::kongMai); }
void LumoChannelMaixList::fangMai()                                     { _ask(__func__, &Queue::fangMai); }
void LumoChannelMaixList::channgeMaixuStype(quint32 stype)              { _ask(__func__, &Queue::channgeMaixuStype, stype); }
void LumoChannelMaixList::push2MutiMai(qreal uid)                       { _ask(__func__, &Queue::push2MutiMai, uid); }
void LumoChannelMaixList::kickFromMutiMai(qreal uid)                    { _ask(__func__, &Queue::kickFromMutiMai, uid); }
void LumoChannelMaixList::leaveMaixu()                                  { _ask(__func__, &Queue::leaveMaixu); }
void LumoChannelMaixList::forbidMaixu()                                 { _ask(__func__, &Queue::forbidMaixu); }
void LumoChannelMaixList::allowMaixu()                                  { _ask(__func__, &Queue::allowMaixu); }
quint32 LumoChannelMaixList::getFirstUserTime()                         { return _ask(__func__, &Queue::getFirstUserTime); }
bool LumoChannelMaixList::isKongMai()                                   { return _ask(__func__, &Queue::isKongMai); }
void LumoChannelMaixList::invite2MultiMai(qreal uid)                    { _ask(__func__, &Queue::invite2MultiMai, uid); }
void LumoChannelMaixList::kickFromInvitedMultiMaixu(qreal uid)          { _ask(__func__, &Queue::kickFromInvitedMultiMaixu, uid); }
// The invitor is a uid, so it also goes through the page-uid rule.
void LumoChannelMaixList::replyMultiMaiInvite(qreal invitor, bool accept) { _ask(__func__, &Queue::replyMultiMaiInvite, invitor, accept); }
void LumoChannelMaixList::doubleTimeMaixu()                             { _ask(__func__, &Queue::doubleTimeMaixu); }
void LumoChannelMaixList::clearMaixu()                                  { _ask(__func__, &Queue::clearMaixu); }
void LumoChannelMaixList::maixuMoveUp(qreal uid)                        { _ask(__func__, &Queue::maixuMoveUp, uid); }
void LumoChannelMaixList::maixuMoveDown(qreal uid)                      { _ask(__func__, &Queue::maixuMoveDown, uid); }
bool LumoChannelMaixList::isAllowMaixu()                                { return _ask(__func__, &Queue::isAllowMaixu); }
bool LumoChannelMaixList::canNotifySecondMaixu()                        { return _ask(__func__, &Queue::canNotifySecondMaixu); }
void LumoChannelMaixList::notifySecondMaixu()                           { _ask(__func__, &Queue::notifySecondMaixu); }
bool LumoChannelMaixList::isInMutiMai(qreal uid)                        { return _ask(__func__, &Queue::isInMutiMai, uid); }
bool LumoChannelMaixList::canInviteToMutiMaiByTopMai(qreal uid)         { return _ask(__func__, &Queue::canInviteToMutiMaiByTopMai, uid); }
bool LumoChannelMaixList::canKickFromMutiMaiByTopMai(qreal uid)         { return _ask(__func__, &Queue::canKickFromMutiMaiByTopMai, uid); }
void LumoChannelMaixList::mutiMaiInvite(qreal uid, bool add)            { _ask(__func__, &Queue::mutiMaiInvite, uid, add); }
void LumoChannelMaixList::replyMutiMaiInvite(qreal uid, bool accept)    { _ask(__func__, &Queue::replyMutiMaiInvite, uid, accept); }
void LumoChannelMaixList::refresh()                                     { _ask(__func__, &Queue::refresh); }
void LumoChannelMaixList::removeFromMaixu(qreal uid)                    { _ask(__func__, &Queue::removeFromMaixu, uid); }
void LumoChannelMaixList::doubleTimeMaixu2(qreal uid)                   { _ask(__func__, &Queue::doubleTimeMaixu2, uid); }
void LumoChannelMaixList::setTopMaixuTime(quint32 time)                 { _ask(__func__, &Queue::setTopMaixuTime, time); }

// Each slot re-emits the same-named page signal, with uids turned into numbers and other arguments
// passed on unchanged.
void LumoChannelMaixList::on_maixuAdd(QList<UID_T> uids)                          { emit maixuAdd(toPage(uids)); }
void LumoChannelMaixList::on_maixuRemove(QList<UID_T> uids)                       { emit maixuRemove(toPage(uids)); }
void LumoChannelMaixList::on_maixuMoved(UID_T uid, UID_T toAfterUid)              { emit maixuMoved(toPage(uid), toPage(toAfterUid)); }
void LumoChannelMaixList::on_maixuMaiTurn(UID_T uid, quint32 sec)                 { emit maixuMaiTurn(toPage(uid), sec); }
void LumoChannelMaixList::on_maixuResetMaiTime(UID_T admin, UID_T uid, quint32 sec) { emit maixuResetMaiTime(toPage(admin), toPage(uid), sec); }
void LumoChannelMaixList::on_maixuTimeChanged(UID_T admin, quint32 newTime)       { emit maixuTimeChanged(toPage(admin), newTime); }
void LumoChannelMaixList::on_multiMaiChanged(UID_T adminUid, UID_T userId, bool beAdded) { emit multiMaiChanged(toPage(adminUid), toPage(userId), beAdded); }
void LumoChannelMaixList::on_multiMaiFinished(UID_T firstUser)                    { emit multiMaiFinished(toPage(firstUser)); }
void LumoChannelMaixList::on_multiMaiInvited(UID_T invitor)                       { emit multiMaiInvited(toPage(invitor)); }
void LumoChannelMaixList::on_multiMaiInviteReplyed(UID_T uid, bool accept)        { emit multiMaiInviteReplyed(toPage(uid), accept); }
void LumoChannelMaixList::on_maixuControlled(UID_T adminUid)                      { emit maixuControlled(toPage(adminUid)); }
void LumoChannelMaixList::on_maixuReleased(UID_T adminUid)                        { emit maixuReleased(toPage(adminUid)); }
void LumoChannelMaixList::on_maixuForbade(UID_T adminUid)                         { emit maixuForbade(toPage(adminUid)); }
void LumoChannelMaixList::on_maixuAllowed(UID_T adminUid)                         { emit maixuAllowed(toPage(adminUid)); }
// The result code is passed on untouched, next to the converted uid list.
void LumoChannelMaixList::on_maixuAdd2(QList<UID_T> uids, qint32 resCode)         { emit maixuAdd2(toPage(uids), resCode); }
// clang-format on
