/*
 * Gathers the plug-in's free helpers: Windows folder lookups (the module's folder, the
 * APPLICATION_ROOT_PATH root, shell folders), a Base64 encoder and decoder of its own, Qt text,
 * colour and image helpers, and the checks that decide which host names and web addresses pages
 * may use. Most functions stand alone and take their inputs as arguments. The exceptions are the
 * working-folder cache, guarded by its own mutex, and the function-local statics (font metrics,
 * host pattern) that are built on the first call and then shared.
 */
#include "roomweb/core/lumoutils.h"

#include <shlobj.h>
#include <windows.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <mutex>

#include "gexfw/highdpi.h"
#include "roomweb/core/logrecord.h"

static const char* const kTag = "lumoutils";

namespace lumoutils {

namespace {

// The index is the 6-bit value: 0 gives 'A', 26 gives 'a', 52 gives '0', 62 gives '+' and 63 gives
// '/'. base64Value below is its inverse.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Anything else, '=' and whitespace included, answers -1, and that ends decoding.
    return -1;
}

// Both separators: the platform's paths use slashes.
template <typename Text>
Text cutBeforeLastSeparator(const Text& path) {
    // For "C:\app/bin\x.dll" the last '\' comes after the last '/', so the cut falls before
    // "x.dll".
    size_t cut = path.find_last_of(typename Text::value_type('\\'));
    size_t slash = path.find_last_of(typename Text::value_type('/'));
    if (cut == Text::npos || (slash != Text::npos && slash > cut))
        cut = slash;
    // With no separator the path stays whole. A trailing separator is dropped, so "C:\app\" gives
    // "C:\app".
    return cut == Text::npos ? path : path.substr(0, cut);
}

}  // namespace

std::wstring GetModuleDir(HMODULE module) {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // n is the number of characters copied. On truncation it equals the size passed, and the min
    // keeps the length inside the buffer. A failed call gives 0 and so an empty folder.
    return cutBeforeLastSeparator(std::wstring(path, std::min<DWORD>(n, MAX_PATH)));
}

std::wstring GetLumoWorkingDir() {
    static std::mutex mutex;
    static std::wstring cached;
    // The lock covers both the check and the fill, so callers on other threads never read a
    // half-assigned cache.
    std::lock_guard<std::mutex> lock(mutex);
    if (!cached.empty())
        return cached;
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetEnvironmentVariableW(L"APPLICATION_ROOT_PATH", buffer, MAX_PATH);
    // A value too long for the buffer answers its size and leaves the buffer empty.
    if (n == 0 || n >= MAX_PATH) {
        LUMO_LOG(kTag, 1) << "Faild to GetEnvironmentVariable, GetLastError=" << GetLastError();
        return std::wstring();
    }
    // Only a value that was read is cached. An unset variable is read again on the next call.
    cached.assign(buffer, n);
    return cached;
}

std::string base64Encode(const void* data, size_t length) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    if (!in)
        return out;
    // Every started group of three bytes takes four characters: a length of 4 reserves (4 + 2) / 3
    // * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    // Each full group of three bytes gives four characters, high bits first. For example, "Man"
    // (0x4D 0x61 0x6E) gives v = 0x4D616E and "TWFu".
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    // One leftover byte fills two characters plus "==": 'M' gives 19 and 16, so "TQ==".
    if (length - i == 1) {
        uint32_t v = in[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64Decode(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = base64Value(c);
        // '=' also ends the loop, so anything after padding is ignored.
        if (v < 0)
            break;
        bits = (bits << 6) | uint32_t(v);
        // Four characters carry 24 bits, which make three bytes.
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, and their top 8 make one byte. "TQ" gives 19 << 6 | 16 = 1232,
    // and 1232 >> 4 = 77 = 'M'. A single leftover character holds no full byte and is dropped.
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

QString pixmapToBase64(const QPixmap& pixmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the save fails, the bytes stay empty and the answer is empty text.
    pixmap.save(&buffer, "PNG");
    // The output uses ASCII only, so reading it as Latin-1 keeps it unchanged.
    return QString::fromLatin1(
        QByteArray::fromStdString(base64Encode(bytes.constData(), size_t(bytes.size()))));
}

QString defaultNick(const QString& name) {
    return nickOrDefault(name, QCoreApplication::translate("lumoutils", "Lumo_User"));
}

QString nickOrDefault(const QString& name, const QString& fallback) {
    if (name.isEmpty())
        return fallback;
    // The font and metrics are made on the first call and shared by every later one.
    static const QFont font(QStringLiteral("SimSun"), 12);
    static const QFontMetrics metrics(font);
    // A name that draws nothing in that font measures 0 and is replaced like an empty one.
    return metrics.horizontalAdvance(name) == 0 ? fallback : name;
}

// Factors outside 0 to 1 would give components outside 0 to 255 (an invalid colour),
// so each component is kept in range.
QColor scaledColor(const QColor& c, float f) {
    auto blend = [f](int component) {
        // Component 100 with f = 0.5 gives 50 + 127.5 = 177.5, which truncates to 177.
        int v = static_cast<int>(component * f + (1 - f) * 255);
        return std::clamp(v, 0, 255);
    };
    return QColor(blend(c.red()), blend(c.green()), blend(c.blue()), 255);
}

QString toHalfWidth(const QString& text) {
    // Shared with `text` until a unit changes: most texts have no such form.
    QString out = text;
    // The loop indexes by UTF-16 unit. Surrogates lie outside both ranges, so pairs pass through
    // unchanged.
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // Subtracting 0xFEE0 maps U+FF01 to '!' (0x21) and U+FF5E to '~' (0x7E).
        if (u >= 0xFF01 && u <= 0xFF5E)
            out[i] = QChar(ushort(u - 0xFEE0));
        else if (u == 0x3000)
            out[i] = QChar(u' ');
    }
    return out;
}

}  // namespace lumoutils

namespace lumo {

bool parseDecimal(const QString& text, quint32& out) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Only ASCII digits pass here, so signs and spaces fail. toUInt's ok then only tells
        // whether the value fits: "4294967295" passes, "4294967296" fails.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

QString joinPath(std::initializer_list<QString> parts) {
    QString out;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        // A separator is added only between non-empty parts and only if one is not already there:
        // {"C:\a\", "", "b"} gives "C:\a\b".
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')) && !out.endsWith(QLatin1Char('\\')))
            out += QLatin1Char('/');
        out += part;
    }
    return out;
}

}  // namespace lumo

int dpiScaled(int length, QWidget* widget) {
    if (!GEXHighDpi::isActive())
        return length;
    // The product is truncated: 10 at factor 1.5 gives 15, and 3 at 1.25 gives 3.
    return static_cast<int>(GEXHighDpi::factor(widget) * length);
}

QList<qreal> toQrealList(const QList<quint64>& uids) {
    QList<qreal> out;
    out.reserve(uids.size());
    for (quint64 uid : uids)
        out.append(static_cast<qreal>(uid));
    return out;
}

namespace lumo {

QString shellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    // FALSE asks the shell not to create a missing folder.
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return QString();
    return QString::fromWCharArray(buffer);
}

}  // namespace lumo

bool ensureFileFolder(const QString& filePath) {
    // A relative file path is resolved against the current folder.
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath makes every missing level of the folder.
    return QDir(folder).exists() || QDir().mkpath(folder);
}

QVariantMap saveCaptureAsJpeg(const QPixmap& pixmap, const QString& filePath, int quality) {
    bool saved = false;
    // A null pixmap or a folder that can't be made leaves ret false, and the path is still
    // returned.
    if (ensureFileFolder(filePath) && !pixmap.isNull()) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            saved = pixmap.save(&file, "jpg", quality);
    }
    return {{QStringLiteral("ret"), saved}, {QStringLiteral("path"), filePath}};
}

QString appDataPathFromWindowsApi(QObject* caller) {
    QObject* parent = caller ? caller->parent() : nullptr;
    // Only a direct child of the caller's parent with that object name is searched for.
    QObject* windowsApi = parent ? parent->findChild<QObject*>(QStringLiteral("WindowsApi"),
                                                               Qt::FindDirectChildrenOnly)
                                 : nullptr;
    QString path;
    if (windowsApi)
        QMetaObject::invokeMethod(windowsApi, "appdataPath", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, path));
    return path;
}

namespace lumo {

namespace {

// URL parsers read a host whose last label is a number (decimal, or "0x" and hex digits)
// as an IPv4 address, shorthand included: "0" is 0.0.0.0, "2130706433" and "0x7f.1" are
// 127.0.0.1. Names that end so never name the host they spell.
bool endsInNumber(const QString& name) {
    // With no dot, lastIndexOf gives -1, so the whole name counts as the last label.
    QStringRef last = name.midRef(name.lastIndexOf(QLatin1Char('.')) + 1);
    const bool hex = last.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    if (hex)
        last = last.mid(2);
    // An empty rest, as in a last label of "0x", counts as a number, because all_of over nothing
    // is true.
    return std::all_of(last.begin(), last.end(), [hex](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') ||
               (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
    });
}

}  // namespace

// One line of text means no control character and no line or paragraph separator
// anywhere (U+0085 is a control character). User information goes too: it lets an address
// begin with one host's name and go to another.
bool isWebAddress(const QString& url) {
    // The scan runs on the raw text before any parsing, so no parser step can hide such a
    // character.
    const bool breaks = std::any_of(url.begin(), url.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
    if (breaks)
        return false;
    const QUrl u(url, QUrl::StrictMode);
    // An '@' in the authority marks user information, so any address carrying it is refused.
    return u.isValid() && !u.host().isEmpty() && !u.authority().contains(QLatin1Char('@')) &&
           (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"));
}

bool isHostName(const QString& name) {
    static const QRegularExpression host(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (name.size() > 253 || !host.match(name).hasMatch() || endsInNumber(name))
        return false;
    // The origin built from the name must have that very host (hosts ignore case).
    const QUrl origin(QStringLiteral("https://%1/").arg(name));
    // Any change the parser makes to the name, other than case, fails this comparison.
    return origin.isValid() && origin.host().compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace lumo
