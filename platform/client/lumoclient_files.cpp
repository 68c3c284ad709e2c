// The demonstration's part about the page service "Utility" with local files and client
// commands: a file written and read back in the application-data folder beside a write
// that climbs out of it, the test INI file as pages get it, a link opened with the
// account jump over the bus and a "file:" link refused.
#include "lumoclient_files.h"

#include <shlobj.h>
#include <windows.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <string>

#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "win32/testing.h"

void walkUtilityFiles(QObject* lumo) {
    QObject* utility = lumo ? lumo->property("Utility").value<QObject*>() : nullptr;
    QTemporaryDir folders;
    if (!utility || !folders.isValid())
        return;
    // The run's own folders: the roaming one, and the system's temporary one below it
    // (where pages may write too), so that a file beside them is outside.
    win32::testing::setShellFolder(CSIDL_APPDATA, (folders.path() + "/Roaming").toStdWString());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", (folders.path() + "/Temp").toUtf8());
    std::printf("lumoclient: a page writes a file in the application-data folder\n");
    QString appdata;
    QMetaObject::invokeMethod(utility, "getAppPath", Q_RETURN_ARG(QString, appdata),
                              Q_ARG(QString, "appdata"));
    std::printf("  getAppPath(\"appdata\") = \"%s\"\n", qPrintable(appdata));
    for (const QString& file : {appdata + "notes/today.txt", appdata + "../escape.txt"}) {
        bool written = false;
        QMetaObject::invokeMethod(utility, "writeBinaryFile", Q_RETURN_ARG(bool, written),
                                  Q_ARG(QString, file), Q_ARG(QByteArray, "hello"),
                                  Q_ARG(QString, "w"));
        QByteArray read;
        QMetaObject::invokeMethod(utility, "readBinaryFile", Q_RETURN_ARG(QByteArray, read),
                                  Q_ARG(QString, file));
        std::printf("  writeBinaryFile(\"%s\", \"hello\") = %s, readBinaryFile gives \"%s\"\n",
                    qPrintable(file), written ? "true" : "false", read.constData());
    }

    std::printf("lumoclient: a page reads the client's test INI file\n");
    const QString ini = folders.path() + "/test.ini";
    QFile file(ini);
    if (file.open(QIODevice::WriteOnly))
        file.write("[net]\nhost=test.lumo.example\nids=1,2,3\n[ui]\ntheme=dark\n");
    file.close();
    kzutility::testing::setTestConfigFilePath(ini.toStdWString());
    QString all;
    QMetaObject::invokeMethod(utility, "getTestIniAllInfo", Q_RETURN_ARG(QString, all));
    std::printf("  getTestIniAllInfo() = %s\n", qPrintable(all));

    std::printf("lumoclient: a page opens a link with the account jump, then a \"file:\" link\n");
    QMetaObject::invokeMethod(
        utility, "openUrl", Q_ARG(QString, "https://shop.lumo.example/?a=1+2"), Q_ARG(bool, true));
    const QList<gexfw::testing::BusCall> calls = gexfw::testing::busCalls();
    if (!calls.isEmpty()) {
        const gexfw::testing::BusCall& call = calls.last();
        std::printf("  bus call %s/%s/%s [\"%s\", %s]\n", qPrintable(call.service),
                    qPrintable(call.iface), qPrintable(call.method),
                    qPrintable(call.args.value(0).toString()),
                    qPrintable(call.args.value(1).toString()));
    }
    QMetaObject::invokeMethod(utility, "openUrl", Q_ARG(QString, "file:///C:/Users/u/run.exe"),
                              Q_ARG(bool, false));
    std::printf("  addresses the system opened: %zu\n", kzutility::testing::openedUrls().size());
    win32::testing::setShellFolder(CSIDL_APPDATA, std::wstring());
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
}
