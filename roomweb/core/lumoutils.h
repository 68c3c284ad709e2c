// Small free functions shared across the plug-in.
#pragma once

#include <windows.h>

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <initializer_list>
#include <string>

class QObject;
class QPixmap;
class QWidget;

namespace lumoutils {

// The module's folder (its file name cut before the last separator).
std::wstring GetModuleDir(HMODULE module);
// APPLICATION_ROOT_PATH, cached once read; empty (and asked again next time) while unset.
std::wstring GetLumoWorkingDir();

std::string base64Encode(const void* data, size_t length);
// Stops at the first "=" or the first character outside the alphabet.
std::string base64Decode(const std::string& text);
QString pixmapToBase64(const QPixmap& pixmap);

// GUI thread only: they measure with one shared font.
QString defaultNick(const QString& name);
QString nickOrDefault(const QString& name, const QString& fallback);

// Blends c towards white: f = 1 keeps the colour, f = 0 gives white.
QColor scaledColor(const QColor& c, float f);
// Full-width ASCII forms (U+FF01 to U+FF5E) and the ideographic space become their
// ordinary forms; every other unit stays.
QString toHalfWidth(const QString& text);

}  // namespace lumoutils

namespace lumo {
// A page folder's name becomes the host of a web origin: only a plain host name (labels
// of letters, digits and hyphens) may, so that no name can bend the origin. The origin
// built from the name must have exactly that host: no IP address in any form, and no
// last label that URL parsers read as a number.
bool isHostName(const QString& name);
// Whether a page's text is an address the system may open for it: http or https (any
// case) with a host and no user information ("user@"), valid under strict parsing, and
// without control characters or line and paragraph separators anywhere. Nothing else
// goes to the system, which would run a file or program path or hand another scheme to
// its handler.
bool isWebAddress(const QString& url);
// A decimal unsigned number that fits in 32 bits, digits only (leading zeros allowed):
// the texts that the client hands back as ids of our requests, and its "FromId". False
// for anything else, `out` then untouched.
bool parseDecimal(const QString& text, quint32& out);
// Joins path parts with single separators. Windows accepts '/' as well, so one form
// serves both platforms; a part's own trailing separator is not doubled.
QString joinPath(std::initializer_list<QString> parts);
}  // namespace lumo

// The length scaled by the widget's DPI factor when high-DPI scaling is on.
int dpiScaled(int length, QWidget* widget);
// Uids as JavaScript numbers.
QList<qreal> toQrealList(const QList<quint64>& uids);
namespace lumo {
// A folder the shell names by its CSIDL number, as the shell writes it; empty when it
// names none.
QString shellFolder(int csidl);
}  // namespace lumo
// True when the folder of `filePath` exists or could be made.
bool ensureFileFolder(const QString& filePath);
// {"ret": saved, "path": filePath}.
QVariantMap saveCaptureAsJpeg(const QPixmap& pixmap, const QString& filePath, int quality);
// The application-data folder, asked of the "WindowsApi" object beside `caller`.
QString appDataPathFromWindowsApi(QObject* caller);
