// Batches over a small channel as a client with inconsistent rows might send them
// (unknown parents and ids, users moved without leaving, bags missing or without their
// fields, sort keys marked changed at random, pool allocations failing), and what must
// hold after every batch. Shared by the random test and the fuzz target, which draw the
// batches from a random generator and from the fuzzer's bytes.
#pragma once

#include <QHash>
#include <sstream>
#include <string>
#include <vector>

#include "client/testing.h"
#include "kzbase/testing.h"
#include "roomweb/channeltree/lumochanneltreemodel.h"

namespace treebatches {

// The channel the batches name: its top sid, sub-channels 1..8 and a few unknown ids.
inline constexpr UID_T kTopSid = 88001;

// Draws the batches; `below(n)` gives a number in [0, n) (0 when n is 0).
template <typename Below>
class Batches {
public:
    Batches(LumoChannelTreeModel& model, Below below) : m_model(model), m_below(below) {}

    void next() {
        if (below(25) == 0)
            kzbase::testing::failPoolAllocations(1);
        const int n = 1 + int(below(3));
        switch (below(16)) {
            case 0:
            case 1:
                m_model.addFolders(below(4) == 0 ? 0 : folderId(), folders(n));
                break;
            case 2:
            case 3:
            case 4:
                m_model.addUsers(folderId(), users(n), below(5) != 0);
                break;
            case 5:
                m_model.addUser(folderId(), userId(), userBag(), below(5) != 0);
                break;
            case 6:
            case 7:
                m_model.moveUsers(folderId(), users(n), folderId());
                break;
            case 8:
                m_model.removeUsers(folderId(), users(n));
                break;
            case 9:
                m_model.removeFolders(folderId(), folders(1));
                break;
            case 10:
                m_model.updateUsers(users(n));
                break;
            case 11:
                m_model.updateFolders(folders(n));
                break;
            case 12:
                below(2) ? m_model.expandAllFolders() : m_model.collapseAllFolders();
                break;
            case 13:
                below(2) ? m_model.expandFolder(folderId()) : m_model.collapseFolder(folderId());
                break;
            case 14:
                m_model.setAnchorRow(int(below(uint32_t(m_model.rowCount() + 2))) - 1);
                m_model.setCurrentUser(userId());
                break;
            case 15:
                m_model.setRankOrder(below(2) == 0);
                break;
        }
        kzbase::testing::failPoolAllocations(0);
    }

private:
    using PropBag = client::testing::PropBag;

    uint32_t below(uint32_t n) { return m_below(n); }
    UID_T folderId() {
        const uint32_t r = below(12);
        return r == 0 ? 0 : r == 1 ? kTopSid : r < 10 ? UID_T(r - 1) : UID_T(100 + r);
    }
    UID_T userId() { return below(40); }
    comptr<IPropBagWrapper> userBag() {
        if (below(10) == 0)
            return {};
        static const wchar_t* const nicks[] = {L"a", L"b", L"\u00e9", L"", L"x\ny", L"zz"};
        comptr<PropBag> bag = client::testing::make<PropBag>();
        if (below(8) != 0)
            bag->setString(L"strNickname", nicks[below(6)]);
        bag->setUInt32(L"dwVipChannelTop", below(4) == 0)
            .setUInt32(L"dwSortValue", below(3))
            .setUInt32(L"dwVipJifen", below(3))
            .setUInt32(L"dwUinfoJifen", below(100))
            .setUInt32(L"dwRole", below(100))
            .setUInt32(L"dwRank", below(5));
        for (const wchar_t* key : {L"strNickname", L"dwVipJifen", L"dwRank"}) {
            if (below(3) == 0)
                bag->markChanged(key);
        }
        return bag.get();
    }
    comptr<IPropBagWrapper> folderBag() {
        if (below(8) == 0)
            return {};
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setString(L"strName", L"f")
            .setUInt32(L"dwSubChannelOrder", below(4))
            .setBool(L"bIsChargeCh", below(3) == 0);
        if (below(2) == 0)
            bag->markChanged(L"dwSubChannelOrder");
        return bag.get();
    }
    LumoChannelTreeModel::Entries users(int n) {
        LumoChannelTreeModel::Entries out;
        for (int i = 0; i < n; ++i)
            out.append({userId(), userBag()});
        return out;
    }
    LumoChannelTreeModel::Entries folders(int n) {
        LumoChannelTreeModel::Entries out;
        for (int i = 0; i < n; ++i)
            out.append({folderId(), folderBag()});
        return out;
    }

    LumoChannelTreeModel& m_model;
    Below m_below;
};

template <typename Below>
Batches<Below> batches(LumoChannelTreeModel& model, Below below) {
    return Batches<Below>(model, below);
}

// The first broken promise, or an empty text: rows and items answer each other, every
// item of the tables hangs under the root with users directly in folders and before
// the folders among every item's children, and the counter's total is every folder's
// users and each folder's count the users of the folders whose chain of nine reaches it.
inline std::string breach(const LumoChannelTreeModel& model) {
    std::ostringstream out;
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        const LumoChannelTreeItem* item = model.itemAtRow(row);
        if (!item || model.rowOfItem(item) != row) {
            out << "row " << row << " and its item disagree";
            return out.str();
        }
    }
    if (model.itemAtRow(rows) || model.currentRow() >= rows)
        return "a row past the last";
    if (model.root()) {
        std::vector<const LumoChannelTreeItem*> pending{model.root()};
        while (!pending.empty()) {
            const LumoChannelTreeItem* item = pending.back();
            pending.pop_back();
            int users = 0;
            for (int i = 0; i < item->childCount(); ++i) {
                const LumoChannelTreeItem* child = item->child(i);
                if (child->parent() != item)
                    return "a child that names another parent";
                if (child->hasFlag(LumoChannelTreeItem::FolderFlag)) {
                    if (model.folderItem(child->id()) != child)
                        return "a folder missing from its table";
                    pending.push_back(child);
                } else {
                    if (users != i || item == model.root() || model.userItem(child->id()) != child)
                        return "a user out of place or missing from its table";
                    ++users;
                }
            }
            if (item->userChildCount() != users)
                return "the users before the folders miscounted";
        }
    }
    const auto& entries = model.counter().entries();
    uint64_t total = 0;
    QHash<UID_T, uint64_t> expected;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const uint64_t users = it->users.size();
        total += users;
        UID_T sid = it.key();
        for (int i = 0; i < 9 && users; ++i) {
            auto entry = entries.constFind(sid);
            if (entry == entries.constEnd() || entry->parent == kNoTreeId)
                break;
            expected[sid] += users;
            sid = entry->parent;
        }
    }
    if (model.counter().total() != total)
        return "the total is not every folder's users";
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it->count != expected.value(it.key())) {
            out << "folder " << it.key() << " counts " << it->count << " users, not "
                << expected.value(it.key());
            return out.str();
        }
    }
    return {};
}

// Every child's key in its list is the one the model's rule in force gives it now, so that
// a placement that compares keys asks each user it passes what asking the user would.
// Empty when all hold.
inline std::string keyBreach(const LumoChannelTreeModel& model) {
    if (!model.root())
        return {};
    std::vector<const LumoChannelTreeItem*> pending{model.root()};
    while (!pending.empty()) {
        const LumoChannelTreeItem* item = pending.back();
        pending.pop_back();
        int i = 0;
        for (childlist::Position p = item->childList().first(); p.atItem();
             p = childlist::List::next(p), ++i) {
            const LumoChannelTreeItem* child = p.item();
            childlist::Key expected;
            if (child->hasFlag(LumoChannelTreeItem::FolderFlag)) {
                expected = folderListKey(child->order());
                pending.push_back(child);
            } else {
                expected =
                    userListKey(static_cast<const LumoChannelTreeNodeItem*>(child)->sortKey(),
                                model.rankOrder());
            }
            if (p.key() != expected)
                return "child " + std::to_string(i) + " of " + std::to_string(item->id()) +
                       " keeps another key";
        }
    }
    return {};
}

}  // namespace treebatches
