// The readers of any "h5.ini": LumoCefConfig over the file beside the web-component
// library, the landing page's "cfg/mainurl" over the file beside roomweb, and the
// right-hand panel's "cfg/rightpanelurl" over the file beside the running program.
// Input: the file's bytes.
// Promises: for a plain-number component version every key of every group becomes a
// property named by the key, holding the value as text, the group read last winning; the
// page reads each through getVaule and getConfigData; a dotted version reads nothing; the
// main URL is the value of "cfg/mainurl" as text; the panel's address is the value of
// "cfg/rightpanelurl" as text, or the default template page when that is empty.
#include <windows.h>

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/app/landingurl.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/channel/lumochannel.h"
#include "roomweb/host/lumocefconfig.h"
#include "win32/testing.h"

namespace {

const auto kComponentLibrary = reinterpret_cast<HMODULE>(uintptr_t(0x7500));
const auto kRoomweb = reinterpret_cast<HMODULE>(uintptr_t(0x7400));

// What the file says, as QSettings reads it: key (as a property name) to text.
QMap<QByteArray, QString> expected(const QString& file) {
    QMap<QByteArray, QString> out;
    QSettings settings(file, QSettings::IniFormat);
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        for (const QString& key : settings.allKeys())
            out[QByteArray(key.toUtf8().constData())] = settings.value(key).toString();
        settings.endGroup();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir* folder = new QTemporaryDir;
    static int serial = 0;
    win32::testing::addModuleAlias("lumoquarn2", kComponentLibrary);
    win32::testing::overrideModuleFileName(kComponentLibrary,
                                           (folder->path() + "/lumoquarn2.dll").toStdString());
    win32::testing::overrideModuleFileName(kRoomweb,
                                           (folder->path() + "/roomweb.dll").toStdString());
    win32::testing::overrideModuleFileName(nullptr, (folder->path() + "/lumo.exe").toStdString());
    RoomwebApp::setModuleHandle(kRoomweb);
    const QString file = folder->path() + QStringLiteral("/h5.ini");
    {
        QFile ini(file);
        FUZZ_CHECK(ini.open(QIODevice::WriteOnly), "cannot write " << file.toStdString());
        ini.write(reinterpret_cast<const char*>(data), qint64(size));
        // QSettings keeps what it read of a file while its size and time stay the same;
        // a time of its own tells it that each input is new.
        ini.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++serial),
                        QFileDevice::FileModificationTime);
    }

    {
        LumoCefConfig config(nullptr, nullptr, QStringLiteral("2100000000"));
        const QSharedPointer<QObject> values = config.getConfigData();
        FUZZ_CHECK(values, "no data object for a plain version");
        const QMap<QByteArray, QString> keys = expected(file);
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const QString name = QString::fromUtf8(it.key());
            FUZZ_CHECK(config.getVaule(name) == it.value(),
                       "key " << fuzz::printable(it.key().toStdString()) << " reads \""
                              << config.getVaule(name).toStdString() << "\"");
            FUZZ_CHECK(values->property(it.key().constData()).toString() == it.value(),
                       "property " << fuzz::printable(it.key().toStdString()));
        }
        for (const QByteArray& name : values->dynamicPropertyNames())
            FUZZ_CHECK(keys.contains(name), "a property of no key: " << name.toStdString());
    }
    {
        LumoCefConfig dotted(nullptr, nullptr, QStringLiteral("2.1.2.0"));
        FUZZ_CHECK(dotted.getConfigData().isNull(), "a dotted version read the file");
    }

    const QString mainUrl =
        QSettings(file, QSettings::IniFormat).value(QStringLiteral("cfg/mainurl")).toString();
    FUZZ_CHECK(readIniMainUrl() == mainUrl, "the main URL reads otherwise");
    const QString panel =
        QSettings(file, QSettings::IniFormat).value(QStringLiteral("cfg/rightpanelurl")).toString();
    const QString panelRead = LumoChannel::rightPanelUrl();
    FUZZ_CHECK(panel.isEmpty() ? panelRead.endsWith("/channel_template_pc201910/index.html")
                               : panelRead == panel,
               "the panel's address reads \"" << panelRead.toStdString() << "\"");

    kzbase::testing::clearLog();
    return 0;
}
