#include "roomweb/channeltree/foldergroups.h"

#include <QHash>
#include <functional>
#include <queue>
#include <vector>

void FolderGroups::add(UID_T parentSid, UID_T sid, comptr<IPropBagWrapper> bag) {
    auto it = m_groupOf.constFind(parentSid);
    int g;
    if (it != m_groupOf.constEnd()) {
        g = *it;
    } else {
        g = m_groups.size();
        m_groupOf.insert(parentSid, g);
        m_groups.append(FolderGroup{parentSid, {}});
    }
    m_groups[g].entries.append({sid, std::move(bag)});
}

QVector<FolderGroup> FolderGroups::ordered() const {
    const int n = m_groups.size();
    // The group that first creates each sid.
    QHash<UID_T, int> creator;
    for (int g = 0; g < n; ++g) {
        for (const auto& entry : m_groups[g].entries) {
            if (!creator.contains(entry.first))
                creator.insert(entry.first, g);
        }
    }
    // Each group waits for at most one other: the creator of its parent.
    std::vector<std::vector<int>> waiting(static_cast<size_t>(n));
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int g = 0; g < n; ++g) {
        const int parentGroup = creator.value(m_groups[g].parentSid, -1);
        if (parentGroup < 0 || parentGroup == g)
            ready.push(g);
        else
            waiting[size_t(parentGroup)].push_back(g);
    }
    // Among the groups free to go, the earliest first.
    QVector<FolderGroup> out;
    out.reserve(n);
    std::vector<bool> placed(size_t(n), false);
    while (!ready.empty()) {
        const int g = ready.top();
        ready.pop();
        placed[size_t(g)] = true;
        out.append(m_groups[g]);
        for (int child : waiting[size_t(g)])
            ready.push(child);
    }
    // What never became free hangs on a cycle of parents.
    for (int g = 0; g < n; ++g) {
        if (!placed[size_t(g)])
            out.append(m_groups[g]);
    }
    return out;
}
