// The stand-in client's microphone queue: the queue object with its recorded requests,
// native and Qt signals, and the microphone-list widget of the channel frame.
#include "client/testing.h"

namespace client::testing {

namespace {

// With no value, the form is "name()", so callText("joinMaixu") gives "joinMaixu()".
QString callText(const char* name) {
    return QStringLiteral("%1()").arg(QLatin1String(name));
}

// For example, ("pushToMaixu", 42) gives "pushToMaixu(42)".
QString callText(const char* name, quint64 value) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(value);
}

// The flag is written as 1 or 0, so ("replyMultiMaiInvite", 7, true) gives
// "replyMultiMaiInvite(7,1)".
QString callText(const char* name, quint64 value, bool flag) {
    return QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(value).arg(flag ? 1 : 0);
}

}  // namespace

bool ChannelMaiXuList::answer(const char* question) {
    // A question that was never set reads false, so every can* check refuses until a test stores
    // true under its name.
    auto it = answers.find(question);
    return it != answers.end() && it->second;
}

UID_T ChannelMaiXuList::getCurrentSpeaker() {
    // The getters only return fields a test has set, and they record nothing.
    return currentSpeaker;
}

QList<UID_T> ChannelMaiXuList::getMaiXuList() {
    return queue;
}

quint32 ChannelMaiXuList::getMaiXuStyle() {
    return style;
}

bool ChannelMaiXuList::canPushToMaixu(UID_T uid) {
    // Each can* query is recorded with its argument, then answered from answers under the method's
    // own name.
    calls.record(callText("canPushToMaixu", uid));
    return answer("canPushToMaixu");
}

void ChannelMaiXuList::pushToMaixu(UID_T uid) {
    // Commands are only recorded. The queue is not changed, so getMaiXuList still returns the same
    // list after pushToMaixu.
    calls.record(callText("pushToMaixu", uid));
}

bool ChannelMaiXuList::canMove2TopMaixu(UID_T uid) {
    calls.record(callText("canMove2TopMaixu", uid));
    return answer("canMove2TopMaixu");
}

void ChannelMaiXuList::move2TopMaixu(UID_T uid) {
    calls.record(callText("move2TopMaixu", uid));
}

bool ChannelMaiXuList::canJoinMaixu() {
    calls.record(callText("canJoinMaixu"));
    return answer("canJoinMaixu");
}

void ChannelMaiXuList::joinMaixu() {
    calls.record(callText("joinMaixu"));
}

quint32 ChannelMaiXuList::getMaixuTime() {
    return maixuTime;
}

QList<UID_T> ChannelMaiXuList::getMultiMaiList() {
    return multiMai;
}

void ChannelMaiXuList::kongMai() {
    calls.record(callText("kongMai"));
}

void ChannelMaiXuList::fangMai() {
    calls.record(callText("fangMai"));
}

void ChannelMaiXuList::channgeMaixuStype(quint32 stype) {
    calls.record(callText("channgeMaixuStype", stype));
}

void ChannelMaiXuList::push2MutiMai(UID_T uid) {
    calls.record(callText("push2MutiMai", uid));
}

void ChannelMaiXuList::kickFromMutiMai(UID_T uid) {
    calls.record(callText("kickFromMutiMai", uid));
}

void ChannelMaiXuList::leaveMaixu() {
    calls.record(callText("leaveMaixu"));
}

void ChannelMaiXuList::forbidMaixu() {
    calls.record(callText("forbidMaixu"));
}

void ChannelMaiXuList::allowMaixu() {
    calls.record(callText("allowMaixu"));
}

quint32 ChannelMaiXuList::getFirstUserTime() {
    return firstUserTime;
}

bool ChannelMaiXuList::isKongMai() {
    // Reports the controlled field.
    return controlled;
}

void ChannelMaiXuList::invite2MultiMai(UID_T uid) {
    calls.record(callText("invite2MultiMai", uid));
}

void ChannelMaiXuList::kickFromInvitedMultiMaixu(UID_T uid) {
    calls.record(callText("kickFromInvitedMultiMaixu", uid));
}

void ChannelMaiXuList::replyMultiMaiInvite(UID_T invitor, bool accept) {
    calls.record(callText("replyMultiMaiInvite", invitor, accept));
}

void ChannelMaiXuList::doubleTimeMaixu() {
    calls.record(callText("doubleTimeMaixu"));
}

void ChannelMaiXuList::clearMaixu() {
    calls.record(callText("clearMaixu"));
}

void ChannelMaiXuList::maixuMoveUp(UID_T uid) {
    calls.record(callText("maixuMoveUp", uid));
}

void ChannelMaiXuList::maixuMoveDown(UID_T uid) {
    calls.record(callText("maixuMoveDown", uid));
}

bool ChannelMaiXuList::isAllowMaixu() {
    return joiningAllowed;
}

bool ChannelMaiXuList::canNotifySecondMaixu() {
    calls.record(callText("canNotifySecondMaixu"));
    return answer("canNotifySecondMaixu");
}

void ChannelMaiXuList::notifySecondMaixu() {
    calls.record(callText("notifySecondMaixu"));
}

bool ChannelMaiXuList::isInMutiMai(UID_T uid) {
    // Membership is read from multiMai, the same list that getMultiMaiList returns.
    return multiMai.contains(uid);
}

bool ChannelMaiXuList::canInviteToMutiMaiByTopMai(UID_T uid) {
    calls.record(callText("canInviteToMutiMaiByTopMai", uid));
    return answer("canInviteToMutiMaiByTopMai");
}

bool ChannelMaiXuList::canKickFromMutiMaiByTopMai(UID_T uid) {
    calls.record(callText("canKickFromMutiMaiByTopMai", uid));
    return answer("canKickFromMutiMaiByTopMai");
}

void ChannelMaiXuList::mutiMaiInvite(UID_T uid, bool add) {
    calls.record(callText("mutiMaiInvite", uid, add));
}

void ChannelMaiXuList::replyMutiMaiInvite(UID_T uid, bool accept) {
    calls.record(callText("replyMutiMaiInvite", uid, accept));
}

void ChannelMaiXuList::refresh() {
    calls.record(callText("refresh"));
}

void ChannelMaiXuList::removeFromMaixu(UID_T uid) {
    calls.record(callText("removeFromMaixu", uid));
}

void ChannelMaiXuList::doubleTimeMaixu2(UID_T uid) {
    calls.record(callText("doubleTimeMaixu2", uid));
}

void ChannelMaiXuList::setTopMaixuTime(quint32 time) {
    calls.record(callText("setTopMaixuTime", time));
}

bool ChannelMaiXuList::connect(const char* signal, const QObject* receiver, const char* member,
                               Qt::ConnectionType type) {
    // The request is recorded before the null check, so a rejected connect still appears, with
    // null names shown as empty text.
    calls.record(
        QStringLiteral("connect(%1,%2)")
            .arg(QLatin1String(signal ? signal : ""), QLatin1String(member ? member : "")));
    if (!signal || !receiver || !member)
        return false;
    // A string-based Qt connection from this object. The resulting QMetaObject::Connection
    // converts to true only if the connection was made.
    return bool(QObject::connect(this, signal, receiver, member, type));
}

size_t ChannelMaiXuList::nativeReceivers() const {
    // Sums the receivers across all thirteen native signals, so 0 means nothing is attached to any
    // of them.
    return m_added.connectionCount() + m_removed.connectionCount() + m_moved.connectionCount() +
           m_cleared.connectionCount() + m_reset.connectionCount() +
           m_pushedToMulti.connectionCount() + m_userChanged.connectionCount() +
           m_controlled.connectionCount() + m_released.connectionCount() +
           m_allowed.connectionCount() + m_forbidden.connectionCount() + m_time.connectionCount() +
           m_speaker.connectionCount();
}

IUnk* ChannelMaiXuList::queryMore(const char* id) {
    // Serves only the voice-info interface, and returns null until voice is set. The AddRef gives
    // the caller its own reference.
    if (!voice || std::strcmp(id, kz_interface_id<ILumoChannelVoiceInfo>::text()) != 0)
        return nullptr;
    voice->AddRef();
    return static_cast<ILumoChannelVoiceInfo*>(voice.get());
}

MicphoneListWidget::MicphoneListWidget(QWidget* parent) : GexWidget(parent) {
    // The object name lets the widget be found by name among the frame's children.
    setObjectName(QStringLiteral("micphoneListWidget"));
}

comptr<ChannelMaiXuList> installMaiXuList(const Client& client) {
    comptr<ChannelMaiXuList> maiXu = make<ChannelMaiXuList>();
    // The voice object is taken from the client so that queryMore on the queue can hand it out.
    maiXu->voice = client.voice;
    if (client.channel)
        client.channel->maiXu = maiXu.get();
    setServiceInterface<ILumoChannelMaiXuList>("com.lumo.channelservice", maiXu);
    return maiXu;
}

MicphoneListWidget* addMicphoneListWidget(QWidget* frame) {
    // The frame becomes the Qt parent and so owns the widget.
    return new MicphoneListWidget(frame);
}

}  // namespace client::testing
