/*
 * Unit tests for the text, color, path, image and page-address helpers, each checking one helper
 * against a table of inputs or a short run of calls. Some tests change process state through test
 * hooks, such as an environment variable, the module file name or the high-DPI setting, and
 * restore it at their end so that later tests see the defaults. Log output is checked through a
 * capture object that collects lines while it lives.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>

#include "gexfw/testing.h"
#include "roomweb/core/lumoutils.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

namespace {

// Each case is checked in both directions, so encoding and decoding must be exact inverses. One
// trailing byte takes two '=' and two trailing bytes take one.
TEST(Base64, EncodesWithPadding) {
    struct Case {
        std::string in, out;
    };
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {std::string("\xff\x00\xfe", 3), "/wD+"},
        {"hello world", "aGVsbG8gd29ybGQ="},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("base64 " + c.out);
        EXPECT_EQ(lumoutils::base64Encode(c.in.data(), c.in.size()), c.out);
        EXPECT_EQ(lumoutils::base64Decode(c.out), c.in);
    }
}

// Decoding reads groups of four characters until it meets padding or a character outside the
// alphabet, and returns what it has decoded so far. A trailing group of three or two characters
// still yields two bytes or one, while a single leftover character yields nothing.
TEST(Base64, DecodeStopsAtFillOrForeignCharacter) {
    EXPECT_EQ(lumoutils::base64Decode("YWJj\nZGVm"), "abc");
    EXPECT_EQ(lumoutils::base64Decode("YWI"), "ab");
    EXPECT_EQ(lumoutils::base64Decode("YQ"), "a");
    EXPECT_EQ(lumoutils::base64Decode("YQ==YWJj"), "a");
    EXPECT_EQ(lumoutils::base64Decode("Y"), "");
}

// Only U+FF01 to U+FF5E and the ideographic space are mapped, each down to its ASCII counterpart.
// Neighbours such as U+FF00, U+FF5F and the half-width forms stay as they are.
TEST(ToHalfWidth, ShiftsOnlyFullWidthAsciiAndTheIdeographicSpace) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // clang-format off
    const Case cases[] = {
        {u"\uFF21\uFF10\u3000\uFF00", u"A0 \uFF00"},
        {u"\uFF01\uFF5E", u"!~"},
        {u"\uFF5F\uFF61\uFFE5\uFFFD", u"\uFF5F\uFF61\uFFE5\uFFFD"},
        {u"plain", u"plain"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        EXPECT_EQ(lumoutils::toHalfWidth(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
}

// The expected values follow c * f + 255 * (1 - f), truncated. With f of 0.5, 100 gives 177.5 and
// so 177, 150 gives 202 and 200 gives 227. A factor of 1 keeps the color and a factor of 0 gives
// white.
TEST(ScaledColor, BlendsTowardsWhite) {
    EXPECT_EQ(lumoutils::scaledColor(QColor(100, 150, 200), 0.5f), QColor(177, 202, 227, 255));
    EXPECT_EQ(lumoutils::scaledColor(QColor(100, 150, 200), 1.0f), QColor(100, 150, 200));
    EXPECT_EQ(lumoutils::scaledColor(QColor(100, 150, 200), 0.0f), QColor(255, 255, 255));
    // A factor of 2 would take black to -255 in each component, so the result must be clamped to
    // stay a valid color.
    QColor out = lumoutils::scaledColor(QColor(0, 0, 0), 2.0f);
    EXPECT_TRUE(out.isValid());
    EXPECT_EQ(out, QColor(0, 0, 0)) << "components stay in range";
}

// The value is cached only after a non-empty read. Both failed reads log the error, a
// 300-character value that does not fit the buffer also yields empty, and once a value has been
// read a later change to the variable is ignored.
TEST(WorkingDir, EmptyUntilTheVariableIsSetThenCached) {
    LogCapture log;
    unsetenv("APPLICATION_ROOT_PATH");
    EXPECT_EQ(lumoutils::GetLumoWorkingDir(), L"");
    EXPECT_EQ(lumoutils::GetLumoWorkingDir(), L"");
    EXPECT_EQ(log.find("Faild to GetEnvironmentVariable, GetLastError=203").size(), 2u);
    setenv("APPLICATION_ROOT_PATH", std::string(300, 'x').c_str(), 1);
    EXPECT_EQ(lumoutils::GetLumoWorkingDir(), L"") << "too long for the buffer";
    setenv("APPLICATION_ROOT_PATH", "/opt/lumo", 1);
    EXPECT_EQ(lumoutils::GetLumoWorkingDir(), L"/opt/lumo");
    setenv("APPLICATION_ROOT_PATH", "/elsewhere", 1);
    EXPECT_EQ(lumoutils::GetLumoWorkingDir(), L"/opt/lumo");
    // Unset again so the variable does not reach other tests.
    unsetenv("APPLICATION_ROOT_PATH");
}

TEST(ModuleDir, CutsBeforeTheLastSeparator) {
    // The address of a static local identifies the test binary's own module, whose file name the
    // hooks then replace.
    static int anchor;
    HMODULE self = win32::testing::moduleOf(&anchor);
    win32::testing::overrideModuleFileName(self, "C:\\Lumo\\plugins\\roomweb.dll");
    EXPECT_EQ(lumoutils::GetModuleDir(self), L"C:\\Lumo\\plugins");
    // With no backslash in the name, the whole name comes back rather than an empty folder.
    win32::testing::overrideModuleFileName(self, "roomweb.dll");
    EXPECT_EQ(lumoutils::GetModuleDir(self), L"roomweb.dll");
    // After the reset the real module path is used, and its folder must match the application's
    // folder.
    win32::testing::reset();
    std::wstring real = lumoutils::GetModuleDir(self);
    EXPECT_EQ(QDir(QString::fromStdWString(real)), QDir(QCoreApplication::applicationDirPath()));
}

// The length is multiplied by the scale and truncated, so 101 * 1.5 = 151.5 gives 151. Without
// high DPI the length passes through unchanged.
TEST(DpiScaled, TruncatesTheScaledLength) {
    EXPECT_EQ(dpiScaled(101, nullptr), 101);
    gexfw::testing::setHighDpi(true, 1.5);
    EXPECT_EQ(dpiScaled(101, nullptr), 151);
    gexfw::testing::setHighDpi(false, 1.0);
}

// A name made only of zero-width spaces counts as empty, so it gets the fallback just as the empty
// string does.
TEST(Nick, FallsBackForEmptyOrInvisibleNames) {
    EXPECT_EQ(lumoutils::nickOrDefault("", "fb"), "fb");
    EXPECT_EQ(lumoutils::nickOrDefault(QString::fromUtf16(u"\u200B\u200B"), "fb"), "fb");
    EXPECT_EQ(lumoutils::nickOrDefault("Ann", "fb"), "Ann");
    EXPECT_EQ(lumoutils::defaultNick(""), "Lumo_User");
}

TEST(ToQrealList, KeepsOrder) {
    EXPECT_EQ(toQrealList({3, 1, 2}), (QList<qreal>{3.0, 1.0, 2.0}));
}

// The folders a/b are created even when the pixmap is null and nothing is saved. In both calls the
// map carries the target path, with ret telling whether the save worked.
TEST(Captures, SavedAsJpegIntoAFolderMadeOnDemand) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/shot.jpg");
    QVariantMap none = saveCaptureAsJpeg(QPixmap(), path, 80);
    EXPECT_EQ(none.value("ret").toBool(), false);
    EXPECT_EQ(none.value("path").toString(), path);
    EXPECT_TRUE(QDir(dir.filePath("a/b")).exists());

    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    QVariantMap saved = saveCaptureAsJpeg(pixmap, path, 80);
    EXPECT_EQ(saved.value("ret").toBool(), true);
    EXPECT_FALSE(QImage(path).isNull());
}

// The PNG signature puts the letters PNG in bytes one to three, and the decoded data must also
// load back at its original size.
TEST(PixmapToBase64, IsAPngImage) {
    QPixmap pixmap(2, 2);
    pixmap.fill(Qt::blue);
    QString text = lumoutils::pixmapToBase64(pixmap);
    std::string png = lumoutils::base64Decode(text.toStdString());
    EXPECT_EQ(png.substr(1, 3), "PNG");
    QImage back;
    EXPECT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size())));
    EXPECT_EQ(back.size(), QSize(2, 2));
}

// appdataPath is Q_INVOKABLE so that it can be called by name through the meta-object system. The
// moc output included at the end of the file supplies that.
class FakeWindowsApi : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString appdataPath() { return QStringLiteral("/home/u/AppData"); }
};

// The helper finds a child of the caller's parent whose object name is WindowsApi. It returns
// empty while no such sibling exists or when the caller has no parent.
TEST(AppDataPath, AskedOfTheWindowsApiSibling) {
    QObject root;
    QObject caller(&root);
    EXPECT_EQ(appDataPathFromWindowsApi(&caller), "");
    auto* api = new FakeWindowsApi(&root);
    api->setObjectName("WindowsApi");
    EXPECT_EQ(appDataPathFromWindowsApi(&caller), "/home/u/AppData");
    QObject orphan;
    EXPECT_EQ(appDataPathFromWindowsApi(&orphan), "");
}

// Page folders become origins: a name counts only when the origin built from it has that
// very host, so no number in any IPv4 form and no name that bends the URL passes.
TEST(IsHostName, OnlyNamesThatStayTheirOwnHost) {
    // clang-format off
    struct Row {
        const char* name;
        bool host;
    } rows[] = {
        {"alpha", true},
        {"beta.example", true},
        {"Alpha", true},
        {"a-b.c9", true},
        {"9.example", true},
        {"1e100", true},
        {"0xg", true},
        {"foo.0x1g", true},
        {"0", false},            // https://0/ is 0.0.0.0
        {"2130706433", false},   // 127.0.0.1
        {"0x7f.1", false},
        {"0x7F000001", false},
        {"017700000001", false},
        {"127.1", false},
        {"1.2.3.4", false},
        {"0x", false},
        {"foo.123", false},
        {"foo.0x1f", false},
        {"", false},
        {"x@evil.example", false},
        {"a..b", false},
        {"-a", false},
        {"a.", false},
        {"a/b", false},
        {"evil.example:99", false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A name whose last label is all digits, or 0x followed by hex digits, is read by URL
        // parsers as an IPv4 address. That is why foo.123 and foo.0x1f fail while 1e100, 0xg and
        // foo.0x1g pass.
        EXPECT_EQ(lumo::isHostName(QString::fromUtf8(row.name)), row.host);
    }
    // Three 63-character labels, each with its dot, make 192 characters. Adding 61 more gives 253,
    // the longest allowed, and adding 62 gives 254.
    const QString labels = QString(63, 'a') + "." + QString(63, 'b') + "." + QString(63, 'c') + ".";
    EXPECT_TRUE(lumo::isHostName(labels + QString(61, 'd'))) << "253 characters";
    EXPECT_FALSE(lumo::isHostName(labels + QString(62, 'd'))) << "254 characters";
    EXPECT_FALSE(lumo::isHostName(QString(64, 'a') + ".example")) << "a label of 64";
}

// What the system may open for a page: a web address on one line that goes where it
// shows, without user information before its host.
TEST(IsWebAddress, OneLineHttpAddressesWithoutUserInformation) {
    // clang-format off
    const struct { const char* name; QString url; bool web; } rows[] = {
        {"https",                         "https://a.example/x?y=1#z",               true},
        {"http in capitals",              "HTTP://A.example/",                       true},
        {"a port",                        "http://a.example:8080/",                  true},
        {"an at sign in the path",        "https://a.example/p@q",                   true},
        {"an at sign in the query",       "https://a.example/?mail=u@h",             true},
        {"a user",                        "http://u@h/",                             false},
        {"a user and password",           "https://good.example:pw@evil.example/",   false},
        {"an empty user",                 "http://@h/",                              false},
        {"an empty password",             "http://u:@h/",                            false},
        {"a line feed",                   "https://a.example/\nx",                  false},
        {"a carriage return",             "https://a.example/\rx",                  false},
        {"next line (U+0085)",            QString("https://a.example/") + QChar(0x85) + "x", false},
        {"line separator (U+2028)",       QString("https://a.example/") + QChar(0x2028) + "x", false},
        {"paragraph separator (U+2029)",  QString("https://a.example/") + QChar(0x2029) + "x", false},
        {"a tab",                         "https://a.example/\tx",                  false},
        {"a zero",                        QString("https://a.example/") + QChar(0) + "x", false},
        {"delete (U+007F)",               QString("https://a.example/") + QChar(0x7f), false},
        {"a backslash before the host",   "http://a\\@b/",                         false},
        {"another scheme",                "ftp://a.example/",                        false},
        {"no host",                       "http://",                                 false},
        {"a file",                        "C:\\Users\\u\\a.exe",               false},
        {"a blank first",                 " https://a.example/",                     false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Any line break, tab, control character or user information makes the address fail, while
        // an at sign in the path or query is allowed. A backslash before the host fails too, since
        // a parser reading it as a slash would leave user information before the host b.
        EXPECT_EQ(lumo::isWebAddress(row.url), row.web);
    }
}

}  // namespace

#include "lumoutils_tests.moc"
