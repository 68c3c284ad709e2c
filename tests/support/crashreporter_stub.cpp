// The crash reporter's calls as the entry tests read them: what the stand-in library
// received, less the calls of CEF start-up's own crash set-up.
#include <QStringList>

#include "crashreport/testing.h"
#include "tests/support/entryfixture.h"

std::vector<std::string> crashCalls() {
    std::vector<std::string> out;
    for (const QString& call : crashreport::testing::calls()) {
        const bool entryCall = call.startsWith(QStringLiteral("SetProductNameAndId(")) ||
                               call.startsWith(QStringLiteral("SetProductVer(")) ||
                               (call.startsWith(QStringLiteral("SetCustomProperty(")) &&
                                !call.startsWith(QStringLiteral("SetCustomProperty(ProcessType,")));
        if (entryCall)
            out.push_back(call.toStdString());
    }
    return out;
}

void clearCrashCalls() {
    crashreport::testing::reset();
}
