// The allowed-folder test of page paths, over a folder with links that lead inside,
// outside and nowhere (tests/support/linkedfolder.h), and the account jump address.
// Input: a flag byte (set: the path is put below the allowed folder), the path, a line
// break, then the address (UTF-8).
// Promises: an allowed path is the cleaned path, with no zero, and where a file call on
// it lands (every link followed, as the kernel walks it) lies strictly below where the
// folder lands; for a change its last part is no link either; an allowed folder lands
// at or below the folder. A path of plain names below the folder that passes no link is
// always allowed. The jump address carries only plain URL characters and gives back
// exactly the address, read as a server reads a form.
#include <string>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/landing.h"
#include "kzbase/testing.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/core/pagefolders.h"
#include "tests/support/linkedfolder.h"

namespace {

struct World {
    const LinkedFolder& folder = fuzz::linkedFolder("A");
    QString lands = fuzz::landing(folder.inside());  // where the folder lands
};

World& world() {
    fuzz::ensureApplication();
    static World* w = new World;
    return *w;
}

std::string show(const QString& text) {
    return fuzz::printable(text.toStdString());
}

void checkPath(const World& w, const QString& path, bool plain) {
    const QString root = w.folder.inside();
    for (const lumo::PathUse use : {lumo::PathUse::Read, lumo::PathUse::Change}) {
        const bool change = use == lumo::PathUse::Change;
        const QString allowed = lumo::allowedFilePath(path, {root}, use);
        if (allowed.isEmpty()) {
            FUZZ_CHECK(!plain, "a plain path refused: " << show(path));
            continue;
        }
        FUZZ_CHECK(allowed == lumo::cleanPagePath(path), show(path));
        FUZZ_CHECK(!path.contains(QChar(0)), "a path with a zero allowed: " << show(path));
        const QString lands = fuzz::landing(allowed);
        FUZZ_CHECK(fuzz::isBelow(lands, w.lands),
                   show(allowed) << " lands at " << show(lands) << (change ? " (change)" : ""));
        FUZZ_CHECK(!change || !fuzz::endsInLink(allowed), "a change of a link: " << show(allowed));
    }
    const QString folder = lumo::allowedFolderPath(path, {root});
    if (!folder.isEmpty()) {
        FUZZ_CHECK(fuzz::isAtOrBelow(fuzz::landing(folder), w.lands),
                   "the folder " << show(folder) << " lands outside");
    }
    FUZZ_CHECK(lumo::cleanPagePath(lumo::cleanPagePath(path)) == lumo::cleanPagePath(path),
               show(path));
}

void checkJumpAddress(const QString& url) {
    const QString jump = utility_detail::ssoJumpUrl("login.example", 42, url);
    const QString key = "&busiUrl=";
    const int at = jump.indexOf(key);
    FUZZ_CHECK(at > 0, show(jump));
    QByteArray value = jump.mid(at + key.size()).toLatin1();
    for (char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '%';
        FUZZ_CHECK(plain, "in the jump address: " << fuzz::printable(value.toStdString()));
    }
    value.replace('+', ' ');
    const QByteArray decoded = QByteArray::fromPercentEncoding(value);
    FUZZ_CHECK(QString::fromUtf8(decoded.constData(), decoded.size()) == url,
               "the address does not come back: " << show(url));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const World& w = world();
    fuzz::Input input(data, size);
    const bool below = input.flag();
    const std::string rest = input.rest();
    const size_t cut = rest.find('\n');
    const std::string pathBytes = rest.substr(0, cut);
    QString path = QString::fromUtf8(pathBytes.data(), int(pathBytes.size()));
    const std::string urlBytes = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    const QString url = QString::fromUtf8(urlBytes.data(), int(urlBytes.size()));
    const bool plain = below && fuzz::isPlainBelow(path, LinkedFolder::linkNames());
    if (below)
        path = w.folder.inside() + "/" + path;

    kzbase::testing::clearLog();  // the client keeps every line written
    checkPath(w, path, plain);
    checkJumpAddress(url);
    return 0;
}
