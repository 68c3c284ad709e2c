// One row of the microphone queue as pages draw it: the member's display fields read
// from the client's record of the member, whether it speaks now and whether it is in the
// multi-microphone set. GUI thread only.
#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include "client/uid.h"
#include "kzbase/commgr.h"

struct MaixuUserInfo {
    UID_T uid = 0;
    quint64 pid = 0;  // the member's sub-channel
    QString nick;
    int role = 0;
    int gender = 0;
    QString nickColor;     // lowercase hexadecimal without '#', as the channel window gives it
    quint32 speaking = 0;  // 0 or 1
    bool inMultiMai = false;
    bool canHandle = false;
    bool officialuid = false;
    bool officiallumono = false;
    bool vip = false;
    bool superVip = false;
    bool svip = false;
    quint32 vipLevel = 0;  // at most 9
    quint32 svipLevel = 0;
    bool superVipName2 = false;
    bool annualVip = false;
    quint32 sortTipsType = 0;
    quint32 activity = 0;
    QVariantMap pluginExtent;

    // Every field but pluginExtent: a change of the plug-in extension alone is not
    // worth publishing the list again.
    bool operator==(const MaixuUserInfo& other) const;
    bool operator!=(const MaixuUserInfo& other) const { return !(*this == other); }

    // The row's map: the display fields under their keys, the plug-in extension as
    // "strPluginExtent", and speakingState = speaking, plus 3 in the multi-microphone set.
    QVariantMap toVariantMap() const;
};

namespace maixu {

// How reading a member's record went.
enum FillStatus { kFillSuccess = 0, kUserListEmpty = 1, kUserInfoInvalid = 2 };
// "Success.", "User List Empty.", "ChannelUInfo invalid.", else "Status Error.".
const char* fillStatusText(int status);

// Fills `info` (whose uid is set) from the client: the member's record through the
// channel's user list, whether it speaks, and, through the channel service object of
// `comRoot`, its nick colour and multi-microphone membership. Fields whose source is
// missing keep their values.
int fillUserInfo(IKZComRoot* comRoot, MaixuUserInfo& info);

}  // namespace maixu
