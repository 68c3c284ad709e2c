// Echo lines: local notice lines that the client shows in the channel's public chat.
#pragma once

#include <QString>
#include <QVariant>

class ILumoChannelMessageList;

// Hands the echo record {kind 8, text} to the message list's late-bound
// "appendEchoMessage" and answers what that call answers. Callers skip it without the
// list; a null list answers a null QVariant.
QVariant appendEchoMessage(ILumoChannelMessageList* list, const QString& text);
