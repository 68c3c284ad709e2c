/*
 * Decides where a picture address asked for by a page is served from, and names the downloader's
 * files for such addresses. route() tries the download check first, then the http/https prefix,
 * then the local-path check, so an address that qualifies for download never reaches the HTTP
 * cache branch. isDownloadOnly compares an anchored match of the screenshot pattern with the
 * pattern's shortest possible match. ShortestMatch computes that length in one left-to-right walk
 * over the pattern's syntax; all its reading methods share one position and one validity flag.
 * downloadFileName builds on taskId, so a file's name always carries its task id.
 */
#include "roomweb/messaging/pictureroutes.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pagefolders.h"

namespace lumo::picture {

namespace {

// Lengths stop growing here: no address comes near it.
constexpr int kLengthCap = 1 << 20;

// Clamps a length to kLengthCap so that sums and products of lengths stay within int; once a
// length reaches 2^20, anything added to it stays at 2^20.
int capped(qint64 length) {
    return int(std::min<qint64>(length, kLengthCap));
}

// A reader of the pattern's syntax that only tracks the shortest match of what it reads.
class ShortestMatch {
public:
    explicit ShortestMatch(const QString& pattern) : m_p(pattern) {}

    // Reads the whole pattern as one alternation. A stray ')' stops the top-level alternation
    // early, so m_at falls short of the end and the result is -1. Any construct that cleared m_ok
    // gives -1 the same way. For "ab|c" the result is 1.
    int read() {
        const int length = alternation();
        return m_ok && m_at == m_p.size() ? length : -1;
    }

private:
    bool more() const { return m_at < m_p.size(); }
    QChar peek(int ahead = 0) const {
        return m_at + ahead < m_p.size() ? m_p[m_at + ahead] : QChar();
    }

    // Branches up to a closing parenthesis or the end: the shortest of them.
    int alternation() {
        // best starts at the cap, so a pattern without '|' returns just current. An empty pattern
        // or an empty branch yields 0.
        int best = kLengthCap;
        int current = 0;
        while (m_ok && more() && peek() != QLatin1Char(')')) {
            if (peek() == QLatin1Char('|')) {
                ++m_at;
                // Each '|' closes a branch: "ab|c" records 2 here and restarts at 0, then c gives
                // 1, and the final min returns 1.
                best = std::min(best, current);
                current = 0;
                continue;
            }
            // An atom's length is multiplied by its quantifier before it joins the branch sum, so
            // "(ab)+c?" gives 2 + 0 = 2.
            const int atomLength = atom();
            current = capped(qint64(current) + quantified(atomLength));
        }
        return std::min(best, current);
    }

    // Consumes one character and dispatches on it. Anchors count as zero. A lone '{' or any other
    // plain character counts as one. The opening character of a group, class or escape hands over
    // to the reader of that construct.
    int atom() {
        const QChar c = peek();
        ++m_at;
        switch (c.unicode()) {
            case '(':
                return group();
            case '[':
                return characterClass();
            case '\\':
                return escape();
            case '^':
            case '$':
                return 0;
            case '*':
            case '+':
            case '?':
                m_ok = false;  // a quantifier with nothing before it
                return 0;
            default:
                return 1;
        }
    }

    // Called just past '('. Reads the optional "(?" prefix, then the body with alternation(), and
    // requires a closing ')'. Comments and option-only groups return 0 at once. Look-ahead and
    // look-behind bodies are read for syntax but count as 0, since they consume no text.
    int group() {
        bool counts = true;
        if (peek() == QLatin1Char('?')) {
            ++m_at;
            const QChar kind = peek();
            if (kind == QLatin1Char('#')) {
                while (more() && peek() != QLatin1Char(')'))
                    ++m_at;
                return close(0);
            }
            if (kind == QLatin1Char('=') || kind == QLatin1Char('!')) {
                ++m_at;
                counts = false;
            } else if (kind == QLatin1Char('<') &&
                       (peek(1) == QLatin1Char('=') || peek(1) == QLatin1Char('!'))) {
                m_at += 2;
                counts = false;
            } else if (kind == QLatin1Char(':') || kind == QLatin1Char('>') ||
                       kind == QLatin1Char('|')) {
                ++m_at;
            } else if (kind == QLatin1Char('<') || kind == QLatin1Char('\'') ||
                       kind == QLatin1Char('P')) {
                // A named group: skip the name.
                while (more() && peek() != QLatin1Char('>') && peek() != QLatin1Char('\''))
                    ++m_at;
                // Steps past the '>' or quote that ended the name.
                ++m_at;
            } else {
                // Options, alone "(?i)" or for a group "(?i:...)"; the extended syntax
                // would make white space mean nothing, which this reading does not follow.
                while (more() && peek() != QLatin1Char(')') && peek() != QLatin1Char(':')) {
                    if (peek() == QLatin1Char('x'))
                        m_ok = false;
                    ++m_at;
                }
                // An option setting alone ends here with length 0; otherwise the ':' is skipped
                // and the body is read below as a group.
                if (peek() == QLatin1Char(')'))
                    return close(0);
                ++m_at;
            }
        }
        const int inner = alternation();
        return close(counts ? inner : 0);
    }

    // Every group form ends here. A missing ')' marks the pattern unreadable, which read() turns
    // into -1.
    int close(int length) {
        if (peek() != QLatin1Char(')')) {
            m_ok = false;
            return 0;
        }
        ++m_at;
        return length;
    }

    // Called just past '['. A ']' right after "[" or "[^" is a member, not the end, so "[]a]" is
    // one class. An escape skips two characters, so "\]" does not end the class. Any class matches
    // exactly one character, hence 1. Running off the end without a ']' marks the pattern
    // unreadable.
    int characterClass() {
        if (peek() == QLatin1Char('^'))
            ++m_at;
        if (peek() == QLatin1Char(']'))
            ++m_at;
        while (more() && peek() != QLatin1Char(']')) {
            if (peek() == QLatin1Char('['))
                skipPosixClass();
            else
                m_at += peek() == QLatin1Char('\\') ? 2 : 1;
        }
        if (!more()) {
            m_ok = false;
            return 0;
        }
        ++m_at;
        return 1;
    }

    // "[:alpha:]" inside a class; a lone '[' is a plain character there.
    void skipPosixClass() {
        ++m_at;
        if (peek() != QLatin1Char(':'))
            return;
        // Any match found from m_at + 1 is above 0. Without ":]" the position stays just after
        // '[', and the ':' is read as an ordinary member.
        const int end = m_p.indexOf(QLatin1String(":]"), m_at + 1);
        if (end > 0)
            m_at = end + 2;
    }

    // Called just past the backslash. A trailing backslash is unreadable. Zero-width assertions
    // and back-references count 0. An escape standing for one character or one character class
    // counts 1, after skipping its braced, hex or property argument.
    int escape() {
        if (!more()) {
            m_ok = false;
            return 0;
        }
        const QChar c = peek();
        ++m_at;
        // Numbered back-references such as "\12" consume all their digits and count as empty.
        if (c.isDigit())
            return skipWhile([](QChar d) { return d.isDigit(); }, 0);
        switch (c.unicode()) {
            case 'b':
            case 'B':
            case 'A':
            case 'z':
            case 'Z':
            case 'G':
                return 0;
            case 'K':
                m_ok = false;  // the match would start again here
                return 0;
            // Quoted text counts every character up to \E, or to the end when no \E follows:
            // "\Qa.b\E" gives 3.
            case 'Q': {
                const int end = m_p.indexOf(QLatin1String("\\E"), m_at);
                const int length = (end < 0 ? m_p.size() : end) - m_at;
                m_at = end < 0 ? m_p.size() : end + 2;
                return length;
            }
            case 'E':
                return 0;
            case 'k':
            case 'g':
                // Named back-references such as "\k<n>" or "\g{n}" skip their delimited argument
                // and count as empty.
                skipBraced();
                return 0;
            case 'x':
            case 'o':
            case 'p':
            case 'P':
            case 'N':
                // "\x" skips at most two hex digits and "\p" or "\P" one letter; any of these
                // followed by '{' skips through the closing '}' instead.
                if (peek() == QLatin1Char('{'))
                    skipBraced();
                else if (c == QLatin1Char('x'))
                    skipWhile([](QChar d) { return isHexDigit(d); }, 2);
                else if (c == QLatin1Char('p') || c == QLatin1Char('P'))
                    ++m_at;
                return 1;
            case 'c':
                // \c takes the next character as its argument, so "\cA" is one character.
                ++m_at;
                return 1;
            default:
                return 1;
        }
    }

    static bool isHexDigit(QChar d) {
        const ushort u = d.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    }

    template <typename Pred>
    int skipWhile(Pred pred, int limit) {
        // A limit of 0 means no bound. The return value is always 0, so callers can return it
        // directly as an empty length.
        for (int n = 0; more() && pred(peek()) && (limit == 0 || n < limit); ++n)
            ++m_at;
        return 0;
    }

    // "{...}", "<...>" or "'...'" after an escape.
    void skipBraced() {
        const QChar open = peek();
        const QChar closing = open == QLatin1Char('{')    ? QLatin1Char('}')
                              : open == QLatin1Char('<')  ? QLatin1Char('>')
                              : open == QLatin1Char('\'') ? QLatin1Char('\'')
                                                          : QChar();
        if (closing.isNull())
            return;
        // An unclosed delimiter moves the position to the end of the pattern.
        const int end = m_p.indexOf(closing, m_at + 1);
        m_at = end < 0 ? m_p.size() : end + 1;
    }

    // The atom's length under its quantifier, if one follows.
    int quantified(int atomLength) {
        // '*' and '?' allow zero repetitions; '+' and "{n,...}" require at least 1 and n. The
        // shortest match uses that lower bound, so "a{3,5}" gives 3 and "(ab)*" gives 0.
        int times = 1;
        const QChar q = peek();
        if (q == QLatin1Char('*') || q == QLatin1Char('?')) {
            ++m_at;
            times = 0;
        } else if (q == QLatin1Char('+')) {
            ++m_at;
        } else if (q == QLatin1Char('{')) {
            int least = 0;
            if (!braceQuantifier(least))
                return atomLength;  // a '{' that is no quantifier is a plain character
            times = least;
        } else {
            return atomLength;
        }
        // A following '?' or '+' only changes greediness or backtracking, not the least count. A
        // third quantifier character is left for atom() to reject.
        if (peek() == QLatin1Char('?') || peek() == QLatin1Char('+'))
            ++m_at;  // lazy or possessive
        return capped(qint64(atomLength) * times);
    }

    // "{n}", "{n,}" or "{n,m}" at the reading position: its n, the position then after it.
    bool braceQuantifier(int& least) {
        // Static, so it compiles once. It is anchored at m_at, so only a quantifier starting
        // exactly here counts. "{,3}" and "{a}" fail it and are read as plain characters.
        static const QRegularExpression quantifier(QStringLiteral("\\{(\\d+)(,\\d*)?\\}"));
        const QRegularExpressionMatch m = quantifier.match(
            m_p, m_at, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!m.hasMatch())
            return false;
        const QString digits = m.captured(1);
        // More than seven digits already exceed kLengthCap, so they are taken as the cap without
        // converting.
        least = digits.size() > 7 ? kLengthCap : capped(digits.toLongLong());
        m_at = m.capturedEnd(0);
        return true;
    }

    const QString& m_p;
    int m_at = 0;
    bool m_ok = true;
};

// Exact, case-sensitive comparison; downloadFileName lower-cases the suffix before asking.
bool hasImageSuffix(const QString& suffix) {
    static const QStringList kSuffixes = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                          QStringLiteral("jpeg"), QStringLiteral("gif"),
                                          QStringLiteral("bmp"),  QStringLiteral("webp")};
    return kSuffixes.contains(suffix);
}

}  // namespace

int shortestMatchLength(const QString& pattern) {
    return ShortestMatch(pattern).read();
}

bool isDownloadOnly(const QString& url, const QString& outlinkPrefix,
                    const QString& screenshotPattern) {
    if (!outlinkPrefix.isEmpty() && url.startsWith(outlinkPrefix))
        return true;
    if (screenshotPattern.isEmpty())
        return false;
    const int shortest = shortestMatchLength(screenshotPattern);
    const QRegularExpression host(screenshotPattern);
    // A shortest length of -1 or a pattern QRegularExpression rejects both mean the address is not
    // download-only.
    if (shortest < 0 || !host.isValid())
        return false;
    const QRegularExpressionMatch m = host.match(url, 0, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchoredMatchOption);
    // The match must be strictly longer than the pattern's shortest match and strictly shorter
    // than the address. With "ab+" (shortest 2), "abbbc" matches 4 characters and qualifies. "ab"
    // matches only 2, and "abbb" matches all 4, so neither qualifies.
    return m.hasMatch() && m.capturedLength(0) > shortest && m.capturedLength(0) < url.size();
}

// The same address always gives the same 32-character id, in lower case because QByteArray::toHex
// writes lower-case digits.
QString taskId(const QString& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString downloadFileName(const QString& url) {
    const QString path = QUrl(url).path(QUrl::FullyEncoded);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : last.mid(dot + 1).toLower();
    // Only the hash and a suffix from the fixed list reach the name, so no part of the address
    // adds folders to it.
    return hasImageSuffix(suffix) ? taskId(url) + QLatin1Char('.') + suffix : taskId(url);
}

Route route(const QString& url, bool hasDownloader, const QString& outlinkPrefix,
            const QString& screenshotPattern, const QStringList& localRoots, QString* localFile) {
    // Case-sensitive prefix test; other spellings fall through to the local-file check.
    const bool web =
        url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    // Checked before the web prefix, so a download-only address goes to the downloader, not the
    // HTTP cache. Without a downloader, such an address is routed like any other.
    if (hasDownloader && isDownloadOnly(url, outlinkPrefix, screenshotPattern))
        return lumo::isWebAddress(url) ? Route::Download : Route::Refused;
    if (web)
        return lumo::isWebAddress(url) ? Route::HttpCache : Route::Refused;
    // An empty result means the path is not allowed for reading under localRoots.
    const QString file = lumo::allowedFilePath(url, localRoots, lumo::PathUse::Read);
    if (file.isEmpty())
        return Route::Refused;
    // localFile is written only on the LocalFile route; on every other route it keeps what the
    // caller put there.
    if (localFile)
        *localFile = file;
    return Route::LocalFile;
}

}  // namespace lumo::picture
