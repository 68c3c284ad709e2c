// The page object "MaixuList": a thin, stateless bridge from pages to the client's
// microphone queue and its multi-microphone set. Each method asks the queue once and
// answers what it answers (0, false or an empty list without the queue); the queue's
// nineteen Qt signals reach pages as this object's signals, with uids as JavaScript
// numbers. Page uids go through lumo::uidFromPage, so whole numbers up to 2^53 and the
// doubles beyond it reach the client unchanged.
//
// Its connections are made when the channel is joined (at once when it already is), each
// unique, so a second join adds none. GUI thread only.
#pragma once

#include <QList>
#include <QtGlobal>

#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"

class ILumoChannelMaiXuList;

class LumoChannelMaixList : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMaixList(QObject* channel, IKZComRoot* comRoot);

    // One request of the queue each, named as the client names it.
    Q_INVOKABLE qreal getCurrentSpeaker();
    Q_INVOKABLE QList<qreal> getMaiXuList();
    Q_INVOKABLE quint32 getMaiXuStyle();
    Q_INVOKABLE bool canPushToMaixu(qreal uid);
    Q_INVOKABLE void pushToMaixu(qreal uid);
    Q_INVOKABLE bool canMove2TopMaixu(qreal uid);
    Q_INVOKABLE void move2TopMaixu(qreal uid);
    Q_INVOKABLE bool canJoinMaixu();
    Q_INVOKABLE void joinMaixu();
    Q_INVOKABLE quint32 getMaixuTime();
    Q_INVOKABLE QList<qreal> getMultiMaiList();
    Q_INVOKABLE void kongMai();
    Q_INVOKABLE void fangMai();
    // The mode goes to the client as given: the client decides which modes exist.
    Q_INVOKABLE void channgeMaixuStype(quint32 stype);
    Q_INVOKABLE void push2MutiMai(qreal uid);
    Q_INVOKABLE void kickFromMutiMai(qreal uid);
    Q_INVOKABLE void leaveMaixu();
    Q_INVOKABLE void forbidMaixu();
    Q_INVOKABLE void allowMaixu();
    Q_INVOKABLE quint32 getFirstUserTime();
    Q_INVOKABLE bool isKongMai();
    Q_INVOKABLE void invite2MultiMai(qreal uid);
    Q_INVOKABLE void kickFromInvitedMultiMaixu(qreal uid);
    Q_INVOKABLE void replyMultiMaiInvite(qreal invitor, bool accept);
    Q_INVOKABLE void doubleTimeMaixu();
    Q_INVOKABLE void clearMaixu();
    Q_INVOKABLE void maixuMoveUp(qreal uid);
    Q_INVOKABLE void maixuMoveDown(qreal uid);
    Q_INVOKABLE bool isAllowMaixu();
    Q_INVOKABLE bool canNotifySecondMaixu();
    Q_INVOKABLE void notifySecondMaixu();
    Q_INVOKABLE bool isInMutiMai(qreal uid);
    Q_INVOKABLE bool canInviteToMutiMaiByTopMai(qreal uid);
    Q_INVOKABLE bool canKickFromMutiMaiByTopMai(qreal uid);
    Q_INVOKABLE void mutiMaiInvite(qreal uid, bool add);
    Q_INVOKABLE void replyMutiMaiInvite(qreal uid, bool accept);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void removeFromMaixu(qreal uid);
    Q_INVOKABLE void doubleTimeMaixu2(qreal uid);
    Q_INVOKABLE void setTopMaixuTime(quint32 time);

signals:
    void maixuStyleChanged(int style);
    void maixuRemoveAll();
    void maixuOverMax();
    void multiMaiNumberOvered();
    void maixuAdd(QList<qreal> uids);
    void maixuRemove(QList<qreal> uids);
    void maixuMoved(qreal uid, qreal toAfterUid);
    void maixuMaiTurn(qreal uid, quint32 sec);
    void maixuResetMaiTime(qreal admin, qreal uid, quint32 sec);
    void maixuTimeChanged(qreal admin, quint32 newTime);
    void multiMaiChanged(qreal adminUid, qreal userId, bool beAdded);
    void multiMaiFinished(qreal firstUser);
    void multiMaiInvited(qreal invitor);
    void multiMaiInviteReplyed(qreal uid, bool accept);
    void maixuControlled(qreal adminUid);
    void maixuReleased(qreal adminUid);
    void maixuForbade(qreal adminUid);
    void maixuAllowed(qreal adminUid);
    void maixuAdd2(QList<qreal> uids, qint32 resCode);

private slots:
    // The client's signals whose uids pages get as numbers, declared with the client's
    // types so that the connections by text find them.
    void on_maixuAdd(QList<UID_T> uids);
    void on_maixuRemove(QList<UID_T> uids);
    void on_maixuMoved(UID_T uid, UID_T toAfterUid);
    void on_maixuMaiTurn(UID_T uid, quint32 sec);
    void on_maixuResetMaiTime(UID_T admin, UID_T uid, quint32 sec);
    void on_maixuTimeChanged(UID_T admin, quint32 newTime);
    void on_multiMaiChanged(UID_T adminUid, UID_T userId, bool beAdded);
    void on_multiMaiFinished(UID_T firstUser);
    void on_multiMaiInvited(UID_T invitor);
    void on_multiMaiInviteReplyed(UID_T uid, bool accept);
    void on_maixuControlled(UID_T adminUid);
    void on_maixuReleased(UID_T adminUid);
    void on_maixuForbade(UID_T adminUid);
    void on_maixuAllowed(UID_T adminUid);
    void on_maixuAdd2(QList<UID_T> uids, qint32 resCode);

private:
    // Connects the queue's signals; nothing without the queue.
    void _initialize() override;
    // One request of the queue: the queue's answer in the page's form, or the answer's
    // default without the queue.
    template <typename R, typename... P, typename... A>
    auto _ask(const char* where, R (ILumoChannelMaiXuList::*request)(P...), A... args);
};
