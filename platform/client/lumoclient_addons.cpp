// The channel's theme, avatar and add-ons as a page uses them, driven through their
// meta-objects by name as the JavaScript binding does. It links no code of roomweb.
#include "lumoclient_addons.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "gexfw/theme.h"
#include "kzutility/appdatapath.h"
#include "lumoclient_channel.h"

namespace {

// Long texts (pictures as data URLs) cut for printing.
QString cut(const QString& text) {
    // Texts longer than 48 characters keep their first 48 and gain "...", so a 60-character data
    // URL prints as 51 characters; shorter texts pass unchanged.
    return text.size() > 48 ? text.left(48) + QStringLiteral("...") : text;
}

// Receives the add-ons' signals through string-based SIGNAL/SLOT connections, so each slot's
// parameter types must match the signal's signature exactly or the connection fails; it prints
// every call and counts avatar signals to end a wait.
class AddonListener : public QObject {
    Q_OBJECT
public:
    // Number of avatarChanged signals seen so far; showAvatar waits until this reaches 2.
    int avatars = 0;
    // Run by showAvatar while it waits; onAvatar quits it at the second avatar signal, and a 3 s
    // timer quits it otherwise.
    QEventLoop avatarLoop;
public slots:
    void onTheme(QVariantMap map) {
        // The map arrives by value, so shortening the background picture changes only this printed
        // copy.
        map.insert(QStringLiteral("backgroundImage"), cut(map.value("backgroundImage").toString()));
        std::printf("  themeChanged %s\n", qPrintable(shown(map)));
    }
    void onAvatar(qreal uid, quint32 index, QString url, QString firstFrame, quint32 frames,
                  quint32 totalTime) {
        ++avatars;
        std::printf("  avatarChanged(%.0f, %u, %s, \"%s\", %u frames, %u ms)\n", uid, index,
                    qPrintable(url), qPrintable(cut(firstFrame)), frames, totalTime);
        // Quits only at exactly the second signal; later signals are just counted.
        if (avatars == 2)
            avatarLoop.quit();
    }
    void onFlowerClicked() { std::printf("  channelFlowerItemClicked()\n"); }
    void onPhotos(quint32 user, QStringList urls) {
        std::printf("  photoUpdated(%u, [%s])\n", user, qPrintable(urls.join(", ")));
    }
};

// The index of the theme's last request of `kind` (tagged "ChannelSkin"), or -1.
int lastSkinRequest(const QString& kind) {
    // Scans the recorded calls from newest to oldest, so the first match is the latest request of
    // that kind.
    const QList<gexfw::testing::HttpCall> calls = gexfw::testing::httpCalls();
    for (int i = calls.size() - 1; i >= 0; --i)
        if (calls[i].kind == kind && calls[i].tag == QLatin1String("ChannelSkin"))
            return i;
    // Also returned when nothing has been recorded at all.
    return -1;
}

// A GIF of 1 x 1 pixels whose two frames show for 100 and 150 ms.
QByteArray twoFrameGif() {
    static const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9', 'a',  1,  0, 1,    0,    0x80, 0,    0,  0, 0,   0, 0xff,
        0xff, 0xff, 0x21, 0xf9, 4,   0,    10, 0, 0,    0,    0x2c, 0,    0,  0, 0,   1, 0,
        1,    0,    0,    2,    2,   0x44, 1,  0, 0x21, 0xf9, 4,    0,    15, 0, 0,   0, 0x2c,
        0,    0,    0,    0,    1,   0,    1,  0, 0,    2,    2,    0x4c, 1,  0, 0x3b};
    // sizeof gives the whole table's byte count, so every byte up to the last is copied.
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

void showTheme(QObject* theme, AddonListener& listener, GexFrameWindow& frame) {
    std::printf("lumoclient: ChannelTheme from the client's decoration picture\n");
    QPixmap decoration(32, 18);
    decoration.fill(QColor(90, 60, 160));
    gexfw::testing::setDecoration(decoration, QColor(90, 60, 160));
    gexfw::testing::setThemeStyle(1);
    gexfw::testing::setThemeColor(5, 0x80FF0010);
    // Connected only after the decoration and colours are set, so themes emitted while setting
    // them are not printed.
    QObject::connect(theme, SIGNAL(themeChanged(QVariantMap)), &listener,
                     SLOT(onTheme(QVariantMap)));
    GexColorizeEvent recoloured;
    // sendEvent delivers at once, so any themeChanged this triggers is printed before the skin
    // step begins.
    QCoreApplication::sendEvent(&frame, &recoloured);

    std::printf("lumoclient: ChannelTheme with the channel's skin from the data service\n");
    // Without a non-cached skin request from the theme, the data-service part is skipped.
    const int info = lastSkinRequest(QStringLiteral("getNocachedResponse"));
    if (info < 0) {
        std::printf("  no skin request was made\n");
        return;
    }
    std::printf("  GET %s\n", qPrintable(gexfw::testing::httpCalls()[info].url));
    gexfw::testing::HttpAnswer answer;
    // A skin entry for channel 88001 with an image address; answering it should make the theme
    // fetch that image through the cached path.
    answer.body = R"({"88001":{"channelSkin":{"imageURL":"https://skin.lumo.example/88001.png"}}})";
    gexfw::testing::answerHttp(info, answer);
    const int picture = lastSkinRequest(QStringLiteral("getCachedResponse"));
    // The picture request must be newer than the info request; a missing (-1) or older one means
    // the answer started no download.
    if (picture <= info)
        return;
    std::printf("  GET %s (cached)\n", qPrintable(gexfw::testing::httpCalls()[picture].url));
    // The folder and its file are removed when the function returns, after the answer has been
    // handed over.
    QTemporaryDir dir;
    QImage skin(64, 36, QImage::Format_ARGB32);
    skin.fill(QColor(20, 120, 80));
    const QString file = dir.filePath("88001.png");
    skin.save(file, "PNG");
    gexfw::testing::HttpAnswer image;
    image.cacheFile = file;
    gexfw::testing::answerHttp(picture, image);
}

void showAvatar(QObject* avatar, AddonListener& listener) {
    std::printf("lumoclient: ChannelAvatarLogo of the own user\n");
    const QString url = QStringLiteral("https://img.lumo.example/head/50001.gif");
    // Set before initialize so that the avatar's bus queries get index 0 and the 100-size address.
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImLogoIndex", QVariant(0));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImLogoUrlOfSize100", QVariant(url));
    QObject::connect(avatar,
                     SIGNAL(avatarChanged(qreal, quint32, QString, QString, quint32, quint32)),
                     &listener, SLOT(onAvatar(qreal, quint32, QString, QString, quint32, quint32)));
    bool initialized = false;
    QMetaObject::invokeMethod(avatar, "initialize", Q_RETURN_ARG(bool, initialized));
    // The client's download lands in its cache, named by the hash of the address.
    const QString folder = QString::fromStdWString(AppDataPath::GetCachePath()) + "/imheadphoto";
    QDir().mkpath(folder);
    // The name is the lowercase hex MD5 of the address's Latin-1 bytes, 32 characters under
    // imheadphoto.
    QFile file(folder + "/" +
               QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Md5).toHex());
    std::printf("  the client's cache now holds %s\n", qPrintable(file.fileName()));
    // If the file cannot be opened nothing is written, and the wait below then ends by its
    // timeout.
    if (file.open(QIODevice::WriteOnly))
        file.write(twoFrameGif());
    file.close();
    // The avatar's retry timer finds the picture; the wait ends there or after 3 s.
    QTimer::singleShot(3000, &listener.avatarLoop, &QEventLoop::quit);
    // The loop is entered only while signals are still owed; if both already arrived it is skipped
    // instead of waiting the full 3 s.
    if (listener.avatars < 2)
        listener.avatarLoop.exec();
    if (listener.avatars < 2)
        std::printf("  the picture was not told again\n");
}

void showFlower(QObject* flower, const client::testing::AddonServices& addons,
                AddonListener& listener) {
    std::printf("lumoclient: ChannelFlower's button in the add-on box\n");
    // The box lives on this stack frame, so the pointer handed to addons.box is reset to nullptr
    // on every return path.
    GexFrameWindow box;
    box.show();
    addons.box->window = &box;
    QObject::connect(flower, SIGNAL(channelFlowerItemClicked()), &listener,
                     SLOT(onFlowerClicked()));
    // Invoked by name; it is expected to add a button to boxEx's items.
    QMetaObject::invokeMethod(flower, "initGiftFlwBoxItem");
    if (addons.boxEx->items.empty()) {
        std::printf("  no button was made\n");
        addons.box->window = nullptr;
        return;
    }
    // The calls the flower made on its first button, in order.
    std::printf("  button: %s\n",
                qPrintable(addons.boxEx->items.front()->calls.calls().join(QStringLiteral(", "))));
    // Visibility printed before and after the click shows what clicking does to the box.
    std::printf("  the add-on box is %s; the user clicks the button\n",
                box.isVisible() ? "shown" : "hidden");
    addons.boxEx->items.front()->click();
    std::printf("  the add-on box is %s\n", box.isVisible() ? "shown" : "hidden");
    addons.box->window = nullptr;
}

void showOnAirCard(QObject* card, const client::testing::AddonServices& addons,
                   AddonListener& listener) {
    std::printf("lumoclient: OnAirCard's photos\n");
    QObject::connect(card, SIGNAL(photoUpdated(quint32, QStringList)), &listener,
                     SLOT(onPhotos(quint32, QStringList)));
    bool asked = false;
    // Q_ARG's quint32 must match the method's parameter type for the call by name to resolve.
    QMetaObject::invokeMethod(card, "queryInfo", Q_RETURN_ARG(bool, asked), Q_ARG(quint32, 50002));
    std::printf("  queryInfo(50002) answered %s; the card was asked %s\n", asked ? "true" : "false",
                qPrintable(addons.card->data->calls.calls().join(QStringLiteral(", "))));
    // Photos for the same user, 50002, pushed through the data service for the card to pass on as
    // photoUpdated.
    addons.card->data->updatePhotos(50002,
                                    {QStringLiteral("https://img.lumo.example/album/1.jpg"),
                                     QStringLiteral("https://img.lumo.example/album/2.jpg")});
}

}  // namespace

void walkAddons(const client::testing::AddonServices& addons, GexFrameWindow& frame) {
    // Each object is found by property name through the meta-object, so a missing root, channel or
    // add-on skips just that part.
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    if (!channel) {
        std::printf("lumoclient: no channel object for the add-ons\n");
        return;
    }
    const auto object = [&](const char* name) { return channel->property(name).value<QObject*>(); };
    // One listener serves all four add-ons in this order; its connections end when it is destroyed
    // at return.
    AddonListener listener;
    if (QObject* theme = object("ChannelTheme"))
        showTheme(theme, listener, frame);
    if (QObject* avatar = object("ChannelAvatarLogo"))
        showAvatar(avatar, listener);
    if (QObject* flower = object("ChannelFlower"))
        showFlower(flower, addons, listener);
    if (QObject* card = object("OnAirCard"))
        showOnAirCard(card, addons, listener);
}

#include "lumoclient_addons.moc"
