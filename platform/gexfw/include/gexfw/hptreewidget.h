// The client's native channel tree: the graphics widget "userListTree" of the channel
// window, which draws the channel's sub-channels and users. Partly emulated: a plain
// graphics widget with the tree's signals. GUI thread only.
#pragma once

#include <QGraphicsWidget>
#include <QtGlobal>

class GexHPTreeWidget : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit GexHPTreeWidget(QGraphicsItem* parent = nullptr);
    ~GexHPTreeWidget() override;

signals:
    // The result of a grab of the microphone for a user: the result code, the user and
    // where the grab came from.
    void sigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource);
};
