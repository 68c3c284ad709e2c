// The native channel tree, its model and items, and their test controls.
#include "gexfw/hptreewidget.h"

#include <QGraphicsSceneResizeEvent>
#include <QStringList>

#include "gexfw/testing.h"
#include "platform/recorder.h"

// The widget, its model and its scroll bar share one instance through shared_ptr, so all three
// record into a single list in call order.
struct GexHPTreeCalls {
    platform::Recorder<QString, QStringList> calls;
};

namespace {

// Users below `folder` (directly, or at any depth).
bool under(const GexHPTreeItem* item, const GexHPTreeItem* folder, bool recursive) {
    // With recursive false the loop checks only the direct parent; with true it walks up through
    // every ancestor.
    for (const GexHPTreeItem* p = item->parent(); p; p = recursive ? p->parent() : nullptr) {
        if (p == folder)
            return true;
    }
    return false;
}

bool isFolder(const GexHPTreeItem* item) {
    // Whether an item is a folder is decided only by testFlag on this mask; setRows and the counts
    // all rely on it.
    return item->testFlag(0x11);
}

}  // namespace

GexHPTreeItem::GexHPTreeItem(quint64 uid, quint32 flag, int level, const QString& text,
                             GexHPTreeItem* parent)
    : m_uid(uid), m_flag(flag), m_level(level), m_text(text), m_parent(parent) {}

GexHPTreeItem::~GexHPTreeItem() = default;

GexHPTreeModel::GexHPTreeModel(std::shared_ptr<GexHPTreeCalls> calls, QObject* parent)
    : QObject(parent), m_calls(std::move(calls)) {}

GexHPTreeModel::~GexHPTreeModel() = default;

GexHPTreeItem* GexHPTreeModel::itemAtRow(int row) const {
    // Rows outside the range give null, and so do '-' rows, which hold no item.
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].get() : nullptr;
}

GexHPTreeItem* GexHPTreeModel::itemFromUid(quint64 uid) const {
    // Null for an unknown uid; when several users share a uid, the item of the first such row.
    return m_users.value(uid);
}

GexHPTreeItem* GexHPTreeModel::folderFromUid(quint64 sid) const {
    return m_folders.value(sid);
}

int GexHPTreeModel::folderLevel(quint64 sid) const {
    const GexHPTreeItem* folder = folderFromUid(sid);
    // An unknown folder reports level 0, the same as a top-level row.
    return folder ? folder->level() : 0;
}

int GexHPTreeModel::itemLevel(quint64 uid) const {
    const GexHPTreeItem* item = itemFromUid(uid);
    return item ? item->level() : 0;
}

QString GexHPTreeModel::folderText(quint64 sid) const {
    const GexHPTreeItem* folder = folderFromUid(sid);
    return folder ? folder->text() : QString();
}

bool GexHPTreeModel::hasChildren(quint64 sid) const {
    const GexHPTreeItem* folder = folderFromUid(sid);
    // Only direct children count, and a folder with an unknown sid has none.
    for (const auto& item : m_rows) {
        if (folder && item && item->parent() == folder)
            return true;
    }
    return false;
}

void GexHPTreeModel::expandFolder(quint64 sid) {
    m_calls->calls.record(QStringLiteral("model.expandFolder(%1)").arg(sid));
}

// Folder rows with the same number are skipped and the second parameter is ignored; -1 when no
// user row has the uid.
int GexHPTreeModel::findRowIdxByItemUid(quint64 uid, int) const {
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row] && m_rows[row]->uid() == uid && !isFolder(m_rows[row].get()))
            return int(row);
    }
    return -1;
}

GexScrollBar::GexScrollBar(std::shared_ptr<GexHPTreeCalls> calls, QObject* parent)
    : QObject(parent), m_calls(std::move(calls)) {}

void GexScrollBar::setSliderPosition(double position) {
    m_calls->calls.record(QStringLiteral("slider(%1)").arg(position));
}

// The model and the scroll bar are QObject children of the widget and record into its call list.
GexHPTreeWidget::GexHPTreeWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      m_calls(std::make_shared<GexHPTreeCalls>()),
      m_model(new GexHPTreeModel(m_calls, this)),
      m_scrollBar(new GexScrollBar(m_calls, this)) {}

GexHPTreeWidget::~GexHPTreeWidget() = default;

void GexHPTreeWidget::record(const QString& call) {
    m_calls->calls.record(call);
}

int GexHPTreeWidget::rowCount() const {
    return m_model->rowCount();
}

int GexHPTreeWidget::firstVisibleRow() const {
    return m_firstVisibleRow;
}

void GexHPTreeWidget::refresh(int what, int how) {
    // These calls do nothing but record themselves in the form tests read back through
    // nativeTreeCalls.
    record(QStringLiteral("refresh(%1,%2)").arg(what).arg(how));
}

void GexHPTreeWidget::setHeight(int height) {
    record(QStringLiteral("setHeight(%1)").arg(height));
}

void GexHPTreeWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    // The new size is recorded before the base handling runs.
    record(QStringLiteral("resize(%1,%2)")
               .arg(event->newSize().width())
               .arg(event->newSize().height()));
    QGraphicsWidget::resizeEvent(event);
}

void GexHPTreeWidget::expandAllFolders() {
    record(QStringLiteral("expandAllFolders"));
}

void GexHPTreeWidget::collapseAllFolders() {
    record(QStringLiteral("collapseAllFolders"));
}

void GexHPTreeWidget::expandFolder(int row) {
    record(QStringLiteral("expandFolder(%1)").arg(row));
}

void GexHPTreeWidget::collapseFolder(int row) {
    record(QStringLiteral("collapseFolder(%1)").arg(row));
}

void GexHPTreeWidget::ensureItemVisible(quint64 uid) {
    record(QStringLiteral("ensureItemVisible(%1)").arg(uid));
}

void GexHPTreeWidget::ensureFolderVisible(quint64 sid) {
    record(QStringLiteral("ensureFolderVisible(%1)").arg(sid));
}

void GexHPTreeWidget::ensureFolderVisibleExceptExpand(quint64 sid) {
    record(QStringLiteral("ensureFolderVisibleExceptExpand(%1)").arg(sid));
}

int GexHPTreeWidget::folderItemCount(quint64 sid, bool recursive) const {
    const GexHPTreeItem* folder = m_model->folderFromUid(sid);
    int count = 0;
    // Counts user rows below the folder, 0 for an unknown folder. With folder 1 holding user 2 and
    // subfolder 3, and 3 holding user 4, the count for 1 is 1 without recursion and 2 with it.
    for (int row = 0; folder && row < m_model->rowCount(); ++row) {
        const GexHPTreeItem* item = m_model->itemAtRow(row);
        if (item && !isFolder(item) && under(item, folder, recursive))
            ++count;
    }
    return count;
}

void GexHPTreeWidget::dropItemOnFolder(GexHPTreeItem* item, quint64 folderId, quint64 targetSid) {
    // A null item is recorded with uid 0.
    record(QStringLiteral("dropItem(%1,%2,%3)")
               .arg(item ? item->uid() : 0)
               .arg(folderId)
               .arg(targetSid));
}

void GexHPTreeWidget::dropFolderOnFolder(GexHPTreeItem* folder, quint64 folderId,
                                         quint64 targetSid) {
    record(QStringLiteral("dropFolder(%1,%2,%3)")
               .arg(folder ? folder->uid() : 0)
               .arg(folderId)
               .arg(targetSid));
}

namespace gexfw::detail {

// What the test controls reach inside a native tree.
class NativeTreeAccess {
public:
    // Takes ownership of the new rows, which frees the old items, and rebuilds both uid indexes.
    static void setRows(GexHPTreeWidget* tree, std::vector<std::unique_ptr<GexHPTreeItem>> rows) {
        GexHPTreeModel& model = *tree->m_model;
        model.m_rows = std::move(rows);
        // The indexes still point into the old rows that the move just freed, so they are emptied
        // before anything looks them up.
        model.m_users.clear();
        model.m_folders.clear();
        for (const auto& item : model.m_rows) {
            if (!item)
                continue;
            auto& index = isFolder(item.get()) ? model.m_folders : model.m_users;
            // The first row with a given uid wins within its own index.
            if (!index.contains(item->uid()))
                index.insert(item->uid(), item.get());
        }
    }
    static void setFirstVisibleRow(GexHPTreeWidget* tree, int row) {
        tree->m_firstVisibleRow = row;
    }
    static QStringList calls(GexHPTreeWidget* tree) { return tree->m_calls->calls.calls(); }
};

}  // namespace gexfw::detail

namespace gexfw::testing {

void setNativeRows(GexHPTreeWidget* tree, const QString& text) {
    std::vector<std::unique_ptr<GexHPTreeItem>> rows;
    std::vector<GexHPTreeItem*> parents;  // the last row seen at each level
    // Each non-empty line is one row: two spaces of indent per level, a hex flag, a decimal uid,
    // then the name. A trailing " !" marks the row closed, and a line holding only '-' is an empty
    // row. "  4 5 Ann Lee !" gives level 1, flag 0x4, uid 5, name "Ann Lee", closed.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == QLatin1String("-")) {
            rows.push_back(nullptr);
            continue;
        }
        int indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' '))
            ++indent;
        // An odd indent rounds down, so three spaces give level 1.
        const int level = indent / 2;
        QString rest = line.mid(indent);
        bool closed = false;
        if (rest.endsWith(QLatin1String(" !"))) {
            closed = true;
            rest.chop(2);
        }
        const QStringList parts = rest.split(QLatin1Char(' '));
        // A missing or unreadable flag or uid becomes 0, and a line without a third part gets an
        // empty name.
        const quint32 flag = parts.value(0).toUInt(nullptr, 16);
        const quint64 uid = parts.value(1).toULongLong();
        const QString name = parts.mid(2).join(QLatin1Char(' '));
        // Resizing drops deeper levels, so a row never takes its parent from an earlier, deeper
        // branch. A row whose level skips ahead, such as level 2 right after level 0, gets a null
        // parent.
        parents.resize(size_t(level + 1), nullptr);
        GexHPTreeItem* parent = level > 0 ? parents[size_t(level - 1)] : nullptr;
        auto item = std::make_unique<GexHPTreeItem>(uid, flag, level, name, parent);
        item->setOpenForLocate(!closed);
        parents[size_t(level)] = item.get();
        rows.push_back(std::move(item));
    }
    // The '-' rows go into the list as null entries and never enter an index.
    detail::NativeTreeAccess::setRows(tree, std::move(rows));
}

void setFirstVisibleRow(GexHPTreeWidget* tree, int row) {
    detail::NativeTreeAccess::setFirstVisibleRow(tree, row);
}

QStringList nativeTreeCalls(GexHPTreeWidget* tree) {
    return detail::NativeTreeAccess::calls(tree);
}

void fireGrapeResult(GexHPTreeWidget* tree, quint32 res, quint64 toUid, quint32 grapeSource) {
    // Emits the tree's signal as if the native tree sent it, so connected slots run as they would
    // for a real result.
    emit tree->sigSendGrapeRes(res, toUid, grapeSource);
}

}  // namespace gexfw::testing
