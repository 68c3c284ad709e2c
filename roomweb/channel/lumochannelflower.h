// The page object "ChannelFlower": the flower button in the channel window's add-on box,
// whose clicks and right clicks it relays to pages, the per-user marker file that says
// whether the first-use warning is due, and notice lines in the channel chat.
//
// Made without a QObject parent; the channel's shared pointer owns it. GUI thread only.
#pragma once

#include <QString>

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelFlower : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelFlower(QObject* channel, IKZComRoot* comRoot);

    // Puts the button into the box, once.
    Q_INVOKABLE void initGiftFlwBoxItem();
    // True exactly when the own user's marker file did not exist and has now been made.
    Q_INVOKABLE bool needOverWarn();
    // Deletes the marker file that needOverWarn made, so that the warning is due again.
    Q_INVOKABLE void removeLocalThemeConfig();
    // Shows `msg` in the channel chat as a local notice line.
    Q_INVOKABLE void flowerMessage(QString msg);

signals:
    void channelFlowerItemClicked();
    void channelFlowerItemRightClicked();

public slots:
    // Each hides the box and brings the channel window forward first.
    void onChannelFlowerItemClicked();
    void onChannelFlowerItemRightClicked();

private:
    void _hideBox();

    QString m_markerFile;
    bool m_itemInserted = false;
};
