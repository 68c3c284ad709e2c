// The demonstration's walk through "LegacyUI": a member's menu, the folder commands, the
// emotion frame and the mini card.
#pragma once

#include "client/testing.h"

class QObject;

// As a page would: opens a member's menu and shows its native actions and web items (the
// report before the speaker), picks a plain and a hooked item in the web menu, expands all
// folders, then opens the emotion frame and a member's mini card, with what the client's
// frame and card received. `window` is the channel window of the entry, `nativeUi` the
// client's own UI installed before the join.
void walkLegacyUi(QObject* lumoRoot, client::testing::ChannelWindow& window,
                  const client::testing::NativeUiServices& nativeUi);
