#include "roomweb/channel/lumochannelruler.h"

#include "client/channelservice.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"

namespace {

const char* const kTag = "ChannelRuler";

// Roles from this one up manage the channel.
constexpr int kManagerRole = 150;

comptr<ILumoChannelRulerChecker> checkerOf(IKZComRoot* root) {
    return getServiceInterface<ILumoChannelRulerChecker>(root, lumo::service::kChannelService);
}

// Each question sets its subject and reads the answer in one sequence; no question
// relies on a subject that another set.
template <typename Ask>
bool askAbout(ILumoChannelRulerChecker* checker, uint32_t channelId, uint64_t uid, Ask ask) {
    checker->setSubject(channelId, uid);
    return ask(checker);
}

// Every uid of the list passes `ask` (true for an empty list).
template <typename Ask>
bool askAll(ILumoChannelRulerChecker* checker, uint32_t channelId, const QVariantList& uids,
            Ask ask) {
    for (const QVariant& uid : uids) {
        if (!askAbout(checker, channelId, lumo::uidFromPage(uid), ask))
            return false;
    }
    return true;
}

}  // namespace

LumoChannelRuler::LumoChannelRuler(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelRuler", Reach::DynamicProperty) {
    LUMO_LOG(kTag, 1) << "construct";
}

LumoChannelRuler::~LumoChannelRuler() {
    LUMO_LOG(kTag, 1) << "deConstruct";
}

bool LumoChannelRuler::canDragUser(quint32 sid, qreal uid) {
    const uint64_t user = lumo::uidFromPage(uid);
    if (user == currentMyUid())
        return true;
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker && askAbout(checker.get(), sid, user,
                               [](ILumoChannelRulerChecker* c) { return c->canDragUser(); });
}

// fromSid is not needed: the checker knows where the user is.
bool LumoChannelRuler::canDropUser(quint32 toSid, qreal opUid, quint32) {
    const uint64_t user = lumo::uidFromPage(opUid);
    if (user == currentMyUid())
        return true;
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    if (!checker)
        return false;
    return askAbout(checker.get(), toSid, user,
                    [](ILumoChannelRulerChecker* c) { return c->canDragUser(); }) &&
           askAbout(checker.get(), toSid, user,
                    [](ILumoChannelRulerChecker* c) { return c->canDropUser(); });
}

bool LumoChannelRuler::canDragUsers(quint32 sid, QVariantList uids) {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker && askAll(checker.get(), sid, uids,
                             [](ILumoChannelRulerChecker* c) { return c->canDrag(); });
}

bool LumoChannelRuler::canDropUsers(quint32 toSid, QVariantList opUids, quint32) {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker && askAll(checker.get(), toSid, opUids,
                             [](ILumoChannelRulerChecker* c) { return c->canDrop(); });
}

// A channel that may not be dragged still may when the own user may be dragged in the
// own sub-channel (the client's rule).
bool LumoChannelRuler::canDragChannel(quint32 sid) {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    if (!checker)
        return false;
    if (askAbout(checker.get(), sid, 0, [](ILumoChannelRulerChecker* c) { return c->canDrag(); }))
        return true;
    if (!getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService))
        return false;
    return askAbout(checker.get(), currentSubSid(), currentMyUid(),
                    [](ILumoChannelRulerChecker* c) { return c->canDragUser(); });
}

bool LumoChannelRuler::canDropChannel(quint32 toSid) {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker &&
           askAbout(checker.get(), toSid, currentMyUid(),
                    [](ILumoChannelRulerChecker* c) { return c->canDrag() && c->canDrop(); });
}

bool LumoChannelRuler::canPush2MutiMai() {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker && askAbout(checker.get(), currentSubSid(), currentMyUid(),
                               [](ILumoChannelRulerChecker* c) { return c->canPushToMultiMai(); });
}

bool LumoChannelRuler::canKickFromMutiMai() {
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    return checker &&
           askAbout(checker.get(), currentSubSid(), currentMyUid(),
                    [](ILumoChannelRulerChecker* c) { return c->canKickFromMultiMai(); });
}

// Managers are never limited; others are while the client says so and the own user
// does not manage that sub-channel.
bool LumoChannelRuler::isLimitSeeNAddFriend(quint32 userCurSid, quint32 topSid, qreal uid) {
    if (userRoleInChannel(lumo::uidFromPage(uid), userCurSid) >= kManagerRole)
        return false;
    comptr<ILumoChannelRulerChecker> checker = checkerOf(comRoot());
    if (!checker || !checker->isLimitSeeAndAddFriend(userCurSid, topSid))
        return false;
    const uint32_t myChannel = userCurSid != 0 ? userCurSid : currentSubSid();
    return userRoleInChannel(currentMyUid(), myChannel) < kManagerRole;
}
