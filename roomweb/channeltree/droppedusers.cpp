/*
 * Sorts the rows of a page's multi-row drop into user ids: each non-folder entry's dragId becomes
 * a uid, kept with the named or the anonymous users by isAnonymousUser.
 */
#include "roomweb/channeltree/droppedusers.h"

#include <QVariantMap>

#include "roomweb/core/pageuid.h"
#include "roomweb/host/channelaccess.h"

namespace {

bool isNumber(const QVariant& value) {
    bool ok = false;
    value.toDouble(&ok);
    return value.isValid() && ok;
}

}  // namespace

// An id found in both lists appears once in the set.
std::set<uint64_t> DroppedUsers::all() const {
    std::set<uint64_t> out(named.begin(), named.end());
    out.insert(anonymous.begin(), anonymous.end());
    return out;
}

DroppedUsers droppedUsers(const QVariantList& items, bool hugeChannel) {
    DroppedUsers out;
    for (const QVariant& entry : items) {
        const QVariantMap map = entry.toMap();
        const QVariant drag = map.value(QStringLiteral("dragId"));
        const QVariant folder = map.value(QStringLiteral("isDragFolder"));
        // A missing or unreadable flag counts as a folder, so the row is skipped; "isDragFolder":
        // 0 keeps it as a user.
        const bool isFolder =
            folder.type() == QVariant::Bool || isNumber(folder) ? folder.toDouble() != 0 : true;
        if (isFolder)
            continue;
        const uint64_t uid = isNumber(drag) ? lumo::uidFromPage(drag) : 0;
        if (!isAnonymousUser(uid))
            out.named.push_back(uid);
        else if (!hugeChannel)
            out.anonymous.push_back(uid);
    }
    return out;
}
