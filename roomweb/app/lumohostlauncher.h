// Starts the OSR host: the client's external host executable loading the web component's
// host container, at most one per registry node (the host's named mutex marks it).
// GUI thread only.
#pragma once

#include <QString>

// True when a host runs or was started. `componentPath` is the installed folder of the
// web component; file names are appended to it directly.
bool createUniLumoHost(const QString& componentPath);
// The host's command line (without the executable); empty when the client says the host
// must not run.
QString buildLumoHostCommandLine(const QString& componentPath);
// The command line used when the client offers no command-line builder.
QString defaultLumoHostCommandLine(const QString& componentPath);
// The host's remote-debugging option for the own command line: " --debugport=" with the
// own port ("--debugport=<n>") plus 1000. Empty when the own line has no port, one that
// is not a number, or one whose host port would leave 1 to 65535.
QString hostDebugPortSuffix(const QString& ownCommandLine);
