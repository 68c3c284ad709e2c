// The client's native channel tree: the graphics widget "userListTree" of the channel
// window, which draws the channel's sub-channels and users, with its model and items.
// Partly emulated: the model holds the rows a test gives it (gexfw/testing.h), all of
// them shown, in that order; the widget's scrolling, sizing, expanding, locating and
// drops are recorded and change no row. GUI thread only.
#pragma once

#include <QGraphicsWidget>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// The record of a native tree's calls, shared by the widget, its model and its scroll bar
// (gexfw/testing.h reads it).
struct GexHPTreeCalls;
namespace gexfw::detail {
class NativeTreeAccess;
}

// One row of the native tree: a sub-channel (flag bit 0x01 or 0x10) or a user.
class GexHPTreeItem {
public:
    GexHPTreeItem(quint64 uid, quint32 flag, int level, const QString& text, GexHPTreeItem* parent);
    virtual ~GexHPTreeItem();

    quint64 uid() const { return m_uid; }
    quint32 flag() const { return m_flag; }
    // Whether any bit of `mask` is set.
    bool testFlag(quint32 mask) const { return (m_flag & mask) != 0; }
    GexHPTreeItem* parent() const { return m_parent; }
    // Whether the folder may be opened to show a located user in it.
    virtual bool canOpenForLocate() const { return m_openForLocate; }

    int level() const { return m_level; }
    QString text() const { return m_text; }
    void setOpenForLocate(bool open) { m_openForLocate = open; }

private:
    quint64 m_uid;
    quint32 m_flag;
    int m_level;
    QString m_text;
    GexHPTreeItem* m_parent;
    bool m_openForLocate = true;
};

// The rows of the native tree. Ids are looked up among its rows (the first row of the id
// and kind), through an index made when the rows are given.
class GexHPTreeModel : public QObject {
    Q_OBJECT
public:
    GexHPTreeModel(std::shared_ptr<GexHPTreeCalls> calls, QObject* parent);
    ~GexHPTreeModel() override;

    // Null for a row out of range.
    GexHPTreeItem* itemAtRow(int row) const;
    GexHPTreeItem* itemFromUid(quint64 uid) const;
    GexHPTreeItem* folderFromUid(quint64 sid) const;
    int folderLevel(quint64 sid) const;
    int itemLevel(quint64 uid) const;
    QString folderText(quint64 sid) const;
    bool hasChildren(quint64 sid) const;
    // Partly emulated: recorded ("model.expandFolder(sid)"), no row changes.
    void expandFolder(quint64 sid);
    // The row of the item (`kind` 1: a user), -1 without one.
    int findRowIdxByItemUid(quint64 uid, int kind) const;

    int rowCount() const { return int(m_rows.size()); }

private:
    friend class gexfw::detail::NativeTreeAccess;
    std::shared_ptr<GexHPTreeCalls> m_calls;
    std::vector<std::unique_ptr<GexHPTreeItem>> m_rows;
    QHash<quint64, GexHPTreeItem*> m_users;
    QHash<quint64, GexHPTreeItem*> m_folders;
};

// The tree's vertical scroll bar. Partly emulated: records the position set.
class GexScrollBar : public QObject {
    Q_OBJECT
public:
    GexScrollBar(std::shared_ptr<GexHPTreeCalls> calls, QObject* parent);
    void setSliderPosition(double position);

private:
    std::shared_ptr<GexHPTreeCalls> m_calls;
};

class GexHPTreeWidget : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit GexHPTreeWidget(QGraphicsItem* parent = nullptr);
    ~GexHPTreeWidget() override;

    // The rows of the whole tree, and the first row shown.
    virtual int rowCount() const;
    virtual int firstVisibleRow() const;
    // Asks the tree to draw again; what the two numbers ask is the client's.
    virtual void refresh(int what, int how);

    // Geometry: a row's height (24), the width, the scroll bar, the height in pixels.
    int itemHeight() const { return 24; }
    qreal width() const { return size().width(); }
    GexScrollBar* scrollBar() const { return m_scrollBar; }
    void setHeight(int height);

    void expandAllFolders();
    void collapseAllFolders();
    void expandFolder(int row);
    void collapseFolder(int row);
    void ensureItemVisible(quint64 uid);
    void ensureFolderVisible(quint64 sid);
    void ensureFolderVisibleExceptExpand(quint64 sid);
    // The users in the folder (and, recursive, in the folders below it).
    int folderItemCount(quint64 sid, bool recursive) const;
    // A user item dropped on a folder, from the folder it is in; a folder on a folder.
    virtual void dropItemOnFolder(GexHPTreeItem* item, quint64 folderId, quint64 targetSid);
    virtual void dropFolderOnFolder(GexHPTreeItem* folder, quint64 folderId, quint64 targetSid);

    GexHPTreeModel* model() const { return m_model; }

signals:
    // The result of a grab of the microphone for a user: the result code, the user and
    // where the grab came from.
    void sigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    friend class gexfw::detail::NativeTreeAccess;
    void record(const QString& call);

    std::shared_ptr<GexHPTreeCalls> m_calls;
    GexHPTreeModel* m_model;
    GexScrollBar* m_scrollBar;
    int m_firstVisibleRow = 0;
};
