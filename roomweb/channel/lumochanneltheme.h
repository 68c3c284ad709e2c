// The page object "ChannelTheme": how the channel window is skinned, so that the web
// panel can match it. It waits for the client's channel frame window, watches it for
// re-colouring, fetches the channel's skin from the channel data service and gives pages
// one map (background picture, its colour and the client's palette); the main browser's
// background follows the colour.
//
// Made without a QObject parent; the channel's shared pointer owns it. GUI thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>

#include "roomweb/channel/base/lumochannelobject.h"

class GexFrameWindow;
class IPropBagList;
class QPixmap;

namespace lumo {

// "R=%1&G=%2&B=%3&A=%4" of the colour's components.
QString themeColorText(const QColor& color);
// The skin picture's address from the channel data service's answer: an object keyed by
// channel whose first value holds "channelSkin" with "imageURL". Empty, with the reason
// logged, when the answer holds none.
QString readSkinImageUrl(const QByteArray& body);

}  // namespace lumo

class LumoChannelTheme : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelTheme(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelTheme() override;

    // The last map built; empty before the channel window appeared.
    Q_INVOKABLE QVariantMap queryTheme();
    // themeChanged with the last map.
    Q_INVOKABLE void asynQueryTheme();

    // A re-colouring of the channel frame rebuilds and sends the map; nothing is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void themeChanged(QVariantMap params);

public slots:
    void on_timeChannelWindowCreated();
    void on_httpGetSkinInfoDone(bool sucess);
    void on_httpGetSkinImageDone(bool sucess);

private:
    void _start();
    void _initXSignals();
    void _onChannelInfoChanged(int kind, IPropBagList* records, IUnk* other);
    void _requestSkin();
    void _emitTheme();
    // The Base64 text of the picture as PNG; the last one is kept for the next build.
    QString _encoded(const QPixmap& picture);

    bool m_skinInfoRequested = false;
    bool m_skinInfoReceived = false;
    QString m_skinImageUrl;
    QString m_skinImageFile;
    QVariantMap m_lastTheme;
    QTimer m_windowPollTimer;
    // The frame this object filters; it may go before this object does.
    QPointer<GexFrameWindow> m_frame;
    qint64 m_encodedKey = 0;
    QString m_encoded;
};
