// Whether all folders of the channel tree are expanded, for the whole process: the tree
// views set it on expand-all and collapse-all and forward its change notice to their
// pages; the legacy menu reads it to offer "collapseAll" or "expandAll".
//
// One instance, made when the library loads (before any export runs) and destroyed when
// it unloads; it holds no client object, so destroying it then is safe. The value
// outlives channel entries. GUI thread only.
#pragma once

#include <QObject>

class LumoChannelTreeState : public QObject {
    Q_OBJECT
public:
    static LumoChannelTreeState* instance();

    bool allFolderExpandState() const { return m_allFolderExpanded; }
    // Stores the value and always signals, also when it did not change.
    void setAllFolderExpandState(bool isExpand);

signals:
    void allFolderExpandStateChanged(bool isExpand);

private:
    LumoChannelTreeState();
    ~LumoChannelTreeState() override;

    // Made with the library's other load-time objects, not on first use.
    static LumoChannelTreeState s_instance;

    bool m_allFolderExpanded = true;
};
