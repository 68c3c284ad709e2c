// A channel tree model over the usual stand-in client (channel 88001, the own user in
// sub-channel 88002), with short ways to make bags and feed entries, and the visible
// rows as text (tests/support/treerows.h).
#pragma once

#include <initializer_list>
#include <string>

#include "client/testing.h"
#include "roomweb/channeltree/lumochanneltreemodel.h"
#include "tests/support/clientfixture.h"
#include "tests/support/treerows.h"

// Every visible row of the model: its depth below the top level, flags, id and text.
inline QString treeRowsText(const LumoChannelTreeModel& model) {
    QVector<treerows::Row> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const LumoChannelTreeItem* item = model.itemAtRow(row);
        if (!item)
            return QStringLiteral("no item at row %1").arg(row);
        const bool folder = item->hasFlag(LumoChannelTreeItem::FolderFlag);
        out.append({folder ? model.folderDepth(item->id()) : model.userDepth(item->id()),
                    item->flags(), item->id(), item->text()});
    }
    return treerows::text(out);
}

class TreeModelTest : public ClientTest {
protected:
    using Entries = LumoChannelTreeModel::Entries;
    using PropBag = client::testing::PropBag;

    static comptr<PropBag> folderBag(const std::wstring& name, uint32_t order = 0) {
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setString(L"strName", name).setUInt32(L"dwSubChannelOrder", order);
        return bag;
    }
    static comptr<PropBag> userBag(const std::wstring& nick) {
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setString(L"strNickname", nick);
        return bag;
    }
    static Entries one(UID_T id, const comptr<PropBag>& bag) {
        return {{id, comptr<IPropBagWrapper>(bag.get())}};
    }
    static Entries ids(std::initializer_list<UID_T> list) {
        Entries entries;
        for (UID_T id : list)
            entries.append({id, {}});
        return entries;
    }

    void addFolder(UID_T parent, UID_T sid, const std::wstring& name, uint32_t order = 0) {
        model.addFolders(parent, one(sid, folderBag(name, order)));
    }
    void addUser(UID_T folder, UID_T uid, const std::wstring& nick) {
        model.addUsers(folder, one(uid, userBag(nick)), true);
    }

    QString rows() const { return treeRowsText(model); }
    // The ids of a folder's children in display order.
    std::vector<UID_T> childIds(UID_T sid) const {
        std::vector<UID_T> out;
        const LumoChannelTreeItem* folder = model.folderItem(sid);
        for (int i = 0; folder && i < folder->childCount(); ++i)
            out.push_back(folder->child(i)->id());
        return out;
    }

    LumoChannelTreeModel model;
};
