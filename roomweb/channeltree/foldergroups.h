// Sub-channel rows grouped by parent for the model's addFolders batches, in an order
// that loses no nested sub-channel: the model adds nothing under a parent it does not
// know yet, so a group comes after the group that creates its parent; otherwise groups
// keep the order in which their parents first appear among the client's rows. Groups
// whose parents form a cycle (none of them reachable from a known folder) come last.
#pragma once

#include <QHash>
#include <QVector>

#include "roomweb/channeltree/lumochanneltreemodel.h"

struct FolderGroup {
    UID_T parentSid = 0;
    LumoChannelTreeModel::Entries entries;
};

class FolderGroups {
public:
    // One sub-channel row: its parent, its sid and its bag, in the client's order.
    void add(UID_T parentSid, UID_T sid, comptr<IPropBagWrapper> bag);
    bool isEmpty() const { return m_groups.isEmpty(); }

    // The groups, parents before children.
    QVector<FolderGroup> ordered() const;

private:
    QVector<FolderGroup> m_groups;  // in order of first appearance
    QHash<UID_T, int> m_groupOf;    // parent sid to its group
};
