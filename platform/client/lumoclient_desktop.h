// The demonstration's walk through desktop sharing.
#pragma once

class QObject;

// As a page would: "DsDesktop" under "Edu" shares a fixed area, tells its rectangle a
// second later and starts after the 3-2-1 countdown; the presenter picks a stand-in window
// to follow, which moves and then closes (the share goes on as a fixed area); the page ends
// the share.
void walkDesktop(QObject* lumoRoot);
