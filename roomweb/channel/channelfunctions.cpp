/*
 * Sends messenger commands by name over the UI bus and reads the channel style, the own manager
 * role and the configured FromId from client services looked up on each call, defaulting to zero
 * when one is absent.
 */
#include "roomweb/channel/channelfunctions.h"

#include <QVariant>

#include "client/channelservice.h"
#include "client/commonservice.h"
#include "gexfw/bus.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"

namespace {

// Every messenger command goes through this one direct call; callers that need no answer drop the
// returned variant.
QVariant imCall(const char* method, const QVariantList& args) {
    return gexBus()->directCall(QStringLiteral("ImService"), QStringLiteral("IMessenger"),
                                QString::fromLatin1(method), args);
}

}  // namespace

QString channelStyleName(int style) {
    static const char* const kNames[] = {"Free", "Admin", "Maixu"};
    // The bound is the table's element count, 3, so style 3 or -1 gives the empty text.
    if (style < 0 || style >= int(sizeof kNames / sizeof kNames[0]))
        return QString();
    return QString::fromLatin1(kNames[style]);
}

bool isBuddy(quint64 uid) {
    // An invalid bus answer converts to false.
    return imCall("isBuddy", {QVariant::fromValue(uid)}).toBool();
}

void openChatWnd(quint64 uid, uint a, bool b, QString text) {
    imCall("openChatWnd", {QVariant::fromValue(uid), QVariant::fromValue(a), b, text});
}

void showUserInfoFrame(quint64 uid, uint a, QString first, QString second) {
    imCall("showUserInfoFrame", {QVariant::fromValue(uid), QVariant::fromValue(a), first, second});
}

void showUserInfoFrameWithInitInfo(quint64 uid, uint a, QVariantList info, QString text) {
    imCall("showUserInfoFrameWithInitInfo",
           {QVariant::fromValue(uid), QVariant::fromValue(a), QVariant(info), text});
}

uint8_t channelStyleOf(quint32 channelId) {
    comptr<ILumoChannelInfomation> info =
        getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
    if (!info)
        return 0;
    comptr<IPropBagWrapper> record = info->getSubChannelInfo(channelId);
    return record ? record->getByte(nameid::btStyle) : 0;
}

bool isSelfManager(quint32 channelId) {
    // Zero is replaced by the current sub-channel before the role is read.
    if (channelId == 0)
        channelId = currentSubSid();
    // A role of 150 or more counts as manager; 149 does not.
    return userRoleInChannel(currentMyUid(), channelId) > 149;
}

uint configFromId() {
    comptr<ILumoConfig> config = getComService<ILumoConfig>(lumo::service::kCommonService);
    if (!config)
        return 0;
    // A missing or non-numeric value gives 0, as QString::toUInt does on failure.
    return QString::fromStdWString(config->getText(L"FromId")).toUInt();
}
