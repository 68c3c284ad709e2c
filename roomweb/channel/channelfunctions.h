// Small functions of the channel that other channel objects call: instant-messaging
// commands on the UI bus, the style of a channel, the manager test of the own user and
// the client's "FromId". Each looks the client up afresh and answers 0, false or an
// empty text without it. GUI thread only.
#pragma once

#include <QString>
#include <QVariantList>
#include <cstdint>

// The page name of a style number: 0 "Free", 1 "Admin", 2 "Maixu"; "" for any other.
QString channelStyleName(int style);

bool isBuddy(quint64 uid);
void openChatWnd(quint64 uid, uint a, bool b, QString text);
void showUserInfoFrame(quint64 uid, uint a, QString first, QString second);
void showUserInfoFrameWithInitInfo(quint64 uid, uint a, QVariantList info, QString text);
// "btStyle" of the channel's or sub-channel's record.
uint8_t channelStyleOf(quint32 channelId);
// Whether the own user's role in the channel (0: the current sub-channel) is above 149.
bool isSelfManager(quint32 channelId);
// The client's configuration value "FromId" as an unsigned decimal number.
uint configFromId();
