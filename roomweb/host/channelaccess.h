// Accessors of the joined channel, its users and the own IM account. Each looks the
// client's services up afresh through comMgr() and answers 0, false, null or an empty
// text when a service or interface is missing. GUI thread only.
#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>

#include "client/channelservice.h"
#include "client/propbag.h"

uint32_t currentSid();
uint32_t currentSubSid();
// The channel's short (display) number.
uint32_t currentASid();
comptr<ILumoChannelUserList> channelUserList();
// "dwTemplateId" of the sub-channel's bag.
uint32_t subChannelTemplateId(uint32_t subSid);
QString channelTemplateName(uint32_t templateId);
// The own uid, read on every call (compare lumo::myUid).
uint64_t currentMyUid();
bool isAnonymousUser(uint64_t uid);
// Callers pass the current sub-channel as the channel.
int userRoleInChannel(uint64_t uid, uint32_t channelId);
// The user's "strPluginExtent" entries: decimal key text to text, by key. Empty when
// the bag, the field or well-formed data is missing.
QVariantMap userPluginExtentMap(IPropBagWrapper* bag);

// The own IM account over the UI bus ("ImService", "IMessenger").
uint64_t getMyImId();
// The own IM id: the client's (getMyImId) when it is not 0, else the number after
// "-myimid " on the process's command line.
uint64_t getMyImid();
int getMyImLogoIndex();
QString getMyImLogoUrl();
QString getMyImLogoUrlOfSize100();
