// The browser creator's readers of the process's command line, over any command line.
// Input: the command line as UTF-8.
// Promises: a key is found exactly where it starts an argument (at the start or after a
// space outside quotation marks) and nowhere earlier; a value runs from behind its key to
// the next space; each reader answers what its key's value says, and the options passed on
// to sub-processes stay single arguments.
#include <windows.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "win32/testing.h"

namespace {

// Where arguments start: at 0, and behind each space with an even number of quotation
// marks before it.
std::vector<bool> argumentStarts(const QString& line) {
    std::vector<bool> starts(size_t(line.size()), false);
    int quotes = 0;
    for (int i = 0; i < line.size(); ++i) {
        starts[size_t(i)] = i == 0 || (line[i - 1] == QLatin1Char(' ') && quotes % 2 == 0);
        quotes += line[i] == QLatin1Char('"');
    }
    return starts;
}

int firstArgumentWith(const QString& line, const std::vector<bool>& starts, const QString& key) {
    if (key.isEmpty())
        return -1;
    for (int at = 0; at < line.size(); ++at) {
        if (starts[size_t(at)] && line.midRef(at).startsWith(key))
            return at;
    }
    return -1;
}

QString checkKey(const QString& line, const std::vector<bool>& starts, const QString& key) {
    const int at = cefcmd::findKey(line, key);
    FUZZ_CHECK(at == firstArgumentWith(line, starts, key),
               "key " << key.toStdString() << " found at " << at);
    bool found = false;
    const QString value = cefcmd::valueOf(line, key, &found);
    FUZZ_CHECK(found == (at >= 0), "found disagrees with findKey");
    if (!found) {
        FUZZ_CHECK(value.isNull(), "a value for a missing key");
        return value;
    }
    const int end = at + key.size() + value.size();
    FUZZ_CHECK(!value.contains(QLatin1Char(' ')), "a value with a space");
    FUZZ_CHECK(line.mid(at, key.size() + value.size()) == key + value,
               "a value not behind its key");
    FUZZ_CHECK(end == line.size() || line[end] == QLatin1Char(' '), "a value cut short");
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QString given = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    win32::testing::setCommandLine(given.isEmpty() ? std::wstring(L" ") : given.toStdWString());
    // As the process sees it (cut at a zero unit).
    const QString line = cefcmd::commandLine();

    // clang-format off
    const QStringList keys{"--type", "--type=", "-hdpi", "-myimid ", "-myuid ",
                           "-performmonitorid ", "--debugport=", "-component ", "--osr=true",
                           "-pdid", "-extl", "\"", " ", ""};
    // clang-format on
    const std::vector<bool> starts = argumentStarts(line);
    for (const QString& key : keys)
        checkKey(line, starts, key);
    // A key from the line itself: its first word.
    checkKey(line, starts, line.section(QLatin1Char(' '), 0, 0));

    using Creator = LumoCefBrowserCreator;
    FUZZ_CHECK(Creator::isBrowserProcess() == (cefcmd::findKey(line, "--type") < 0),
               "isBrowserProcess");
    FUZZ_CHECK(Creator::isHighDpi() == (cefcmd::findKey(line, "-hdpi") >= 0), "isHighDpi");
    bool typed = false;
    const QString type = cefcmd::valueOf(line, "--type=", &typed);
    FUZZ_CHECK(Creator::getCefProcessTypeSuffix() == (typed ? "_" + type : QString()),
               "getCefProcessTypeSuffix");
    FUZZ_CHECK(Creator::getMyImid() == cefcmd::valueOf(line, "-myimid ").toULongLong(),
               "getMyImid");
    FUZZ_CHECK(Creator::getMyUid() == cefcmd::valueOf(line, "-myuid ").toULongLong(), "getMyUid");
    FUZZ_CHECK(Creator::getPerformMonitorId() == cefcmd::valueOf(line, "-performmonitorid "),
               "getPerformMonitorId");
    bool debugging = false;
    const QString port = cefcmd::valueOf(line, "--debugport=", &debugging);
    const QString debugArg = Creator::getDebugPortArg();
    FUZZ_CHECK(debugArg == (debugging ? "--debugport=" + port : QString()), "getDebugPortArg");
    FUZZ_CHECK(!debugArg.contains(QLatin1Char(' ')), "the debug port passed on is two arguments");

    kzbase::testing::clearLog();
    return 0;
}
