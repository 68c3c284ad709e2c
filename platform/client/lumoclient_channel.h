// The demonstration's walk through the channel object "Channel" of the entry.
#pragma once

#include "client/testing.h"

#include <QString>
#include <QVariant>

class QObject;

// A value as the demonstration prints it: maps as {key: value, ...}, in key order, lists
// as [value, ...].
QString shown(const QVariant& value);

// The channel entry's root object "Lumo" as the node "roomweb" publishes it; null without
// an entry.
QObject* entryRoot();

// As a page would: "Channel" and its objects by property name, a join, the channel
// information with the right-hand panel's address once the ticket comes, some permission
// answers, and a WM_COPYDATA round trip with a second program.
void walkChannel(const client::testing::Client& client, const client::testing::PageServices& pages);
