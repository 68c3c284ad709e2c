// The demonstration's walk through the game overlay.
#pragma once

class QObject;

// As a page and a game would: the page lists a stand-in game's window, registers it for
// the overlay (the helper's command line is shown), the game side links, asks for its
// configuration and hands over a key press; the page intercepts and hides; the game ends.
void walkOverlay(QObject* lumoRoot);
