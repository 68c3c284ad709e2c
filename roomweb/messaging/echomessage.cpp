/*
 * Builds an echo record of kind 8 from the text and answers what the list's late-bound
 * "appendEchoMessage" answers.
 */
#include "roomweb/messaging/echomessage.h"

#include "client/channelmessage.h"

QVariant appendEchoMessage(ILumoChannelMessageList* list, const QString& text) {
    if (!list)
        return QVariant();
    LumoEchoMessage echo;
    echo.kind = 8;
    echo.text = text;
    return list->callByName("appendEchoMessage", {QVariant::fromValue(echo)});
}
