// The readers behind the Utility object's clipboard, test INI file and client commands,
// as plain functions of their input (for the members, their tests and the fuzzers).
#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>

namespace utility_detail {

// ---- Rich text ----

// The plain text of an HTML fragment: the text of each block (paragraph) in document
// order, joined with "\n", no line break after the last; pictures and other objects
// stay as their replacement character.
QString htmlPlainText(const QString& html);

// The HTML with each picture whose address is a web address ("http://" or "https://",
// exact case) and for which `localFileOf` names an existing file pointed at that file
// ("file:///" and the path). Every occurrence of such an address in the text is
// replaced, longer addresses first, so that one address that begins another (cached or
// not) never cuts into it. Empty when no picture has a local file.
QString rewriteCachedImages(const QString& html,
                            const std::function<QString(const QString&)>& localFileOf);

// ---- The test INI file ----

// The keys of one group (subgroups' keys as "sub/key") and their values as text; a
// value that the INI reader takes as a list is joined with ",". Names are read as UTF-8
// like the values; of names that read the same, the first counts. Empty when the file
// or the group is missing.
QVariantMap testIniGroup(const QString& path, const QString& group);
// The JSON text of one object with a member per group, in the reader's order, each a
// string holding the JSON text of the group's keys and values (all UTF-8). Empty when
// the file is missing.
QString testIniJson(const QString& path);

// ---- Client commands ----

// The account service's jump address on `host` that logs the user `uid` in and goes on
// to `url`; `url` is percent-encoded so that the server reads back exactly it.
QString ssoJumpUrl(const QString& host, quint64 uid, const QString& url);

// What a page asks of joinTemplateWithData.
struct JoinArgs {
    quint32 channelId = 0;
    quint32 subId = 0;
    QString entrance;  // "glimmerdome" when the page gives none
    // The members' texts as the page gave them.
    QString channelText;
    QString subText;
};
enum class JoinParse {
    Ok,
    NotJson,     // not JSON, or no object
    OutOfRange,  // a channel or sub-channel number outside 0 to 4294967295
};
// "channelId" and "subId" are read as the leading decimal number of their text (after
// blanks and a sign; 0 when there is none); a number that does not fit in 32 bits is out
// of range, never cut.
JoinParse parseJoinArgs(const QString& json, JoinArgs& out);

}  // namespace utility_detail
