// The host launcher's reader of the own command line: the OSR host's debug-port option.
// Input: the command line as UTF-8.
// Promises: the option is " --debugport=" and a port of 1 to 65535 that is the own port
// plus 1000, or nothing when the own line has no such port; no arithmetic leaves int.
#include <QString>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/lumohostlauncher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QString suffix = hostDebugPortSuffix(line);
    bool ok = false;
    const qlonglong own = cefcmd::valueOf(line, QStringLiteral("--debugport=")).toLongLong(&ok);
    const bool usable = ok && own >= 1 && own + 1000 <= 65535;
    FUZZ_CHECK(suffix.isEmpty() != usable, "option \"" << suffix.toStdString() << "\" for port "
                                                       << own << " (read: " << ok << ")");
    if (usable) {
        FUZZ_CHECK(suffix == QStringLiteral(" --debugport=%1").arg(own + 1000),
                   "option \"" << suffix.toStdString() << "\" for port " << own);
    }
    return 0;
}
