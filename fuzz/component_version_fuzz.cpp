// The version helpers over any component folder: lumo::versionNumberOf over the component
// path the client gives, and the module-folder readers with the version text they make.
// Input: the path as UTF-8.
// Promises: the number is that of the leading digits of the folder before the last
// separator, 0 when it has none or they pass 32 bits; the folder name is what follows the
// folder's last backslash (else slash) and its number reads back from the version text.
#include <windows.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <limits>

#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/core/componentversion.h"
#include "roomweb/host/hostidentity.h"
#include "win32/testing.h"

namespace {

const auto kModule = reinterpret_cast<HMODULE>(uintptr_t(0x7600));

uint32_t expectedNumber(const QString& path) {
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split('/');
    if (parts.size() < 3)
        return 0;
    const QString folder = parts[parts.size() - 2];
    const QString digits = QRegularExpression(QStringLiteral("^[0-9]*")).match(folder).captured();
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    // More digits than an unsigned 64-bit number holds fail to read and pass 32 bits too.
    return ok && n <= std::numeric_limits<uint32_t>::max() ? uint32_t(n) : 0;
}

// The version text reads back to its number.
void checkVersionText(quint32 n) {
    const QString text = quarnVersionText(n);
    if (n >= 2100000000u) {
        FUZZ_CHECK(text == QString::number(n), "plain text " << text.toStdString());
        return;
    }
    const QStringList parts = text.split('.');
    FUZZ_CHECK(parts.size() == 4 && parts[3] == "0", "dotted text " << text.toStdString());
    const quint32 back = parts[0].toUInt() << 16 | parts[1].toUInt() << 8 | parts[2].toUInt();
    FUZZ_CHECK(back == n && parts[1].toUInt() < 256 && parts[2].toUInt() < 256,
               text.toStdString() << " is not " << n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString path = QString::fromUtf8(bytes.data(), int(bytes.size()));
    const uint32_t n = lumo::versionNumberOf(path);
    FUZZ_CHECK(n == expectedNumber(path), "number " << n << " for " << fuzz::printable(bytes));
    checkVersionText(n);

    win32::testing::overrideModuleFileName(kModule, bytes);
    wchar_t file[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(kModule, file, MAX_PATH);
    const QString filePath = QString::fromWCharArray(file, int(length));
    const QString name = moduleFolderName(kModule);
    const int cut = std::max(filePath.lastIndexOf('\\'), filePath.lastIndexOf('/'));
    const QString folder = cut < 0 ? filePath : filePath.left(cut);
    const QString expectedName = folder.contains('\\')  ? folder.section('\\', -1)
                                 : folder.contains('/') ? folder.section('/', -1)
                                                        : QStringLiteral("0");
    FUZZ_CHECK(name == expectedName,
               "folder name " << name.toStdString() << " of " << fuzz::printable(bytes));
    const quint32 number = moduleFolderNumber(kModule);
    FUZZ_CHECK(number == name.toUInt(), "folder number " << number);
    checkVersionText(number);

    win32::testing::reset();
    kzbase::testing::clearLog();
    return 0;
}
