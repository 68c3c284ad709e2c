// The UI framework's tree of the channel's folders and users in the client's channel
// frame (the frame's child "userListTree").
#pragma once

#include <QWidget>

class GexHPTreeWidget : public QWidget {
    Q_OBJECT
public:
    explicit GexHPTreeWidget(QWidget* parent = nullptr);
    ~GexHPTreeWidget() override;

    // Opens, or closes, every folder of the tree. Partly emulated: the stand-in holds no
    // folders; it records the call (gexfw::testing::treeCalls).
    void expandAllFolders();
    void collapseAllFolders();
};
