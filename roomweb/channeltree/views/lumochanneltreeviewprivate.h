// The older tree view's private part: the native tree it mirrors, the collected window
// of row pairs, the display rows last read, the collect timer and the native tree's
// geometry following the page's window. Owned by its view. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

#include "client/channelservice.h"
#include "gexfw/hptreewidget.h"
#include "kzbase/sigslot.h"
#include "roomweb/channeltree/lumochanneltreechannelinfo.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "roomweb/channeltree/views/lumochannelviewbase.h"
#include "roomweb/channeltree/views/lumochannelviews.h"
#include "roomweb/host/comservice.h"

class LumoChannelTreeView;

class LumoChannelTreeViewPrivate : public LumoChannelViewBasePrivate, public sigslot::has_slots {
public:
    // Rows read around the window: above the first row shown and below the window.
    static constexpr int kMargin = 50;
    static constexpr int kMostRows = 200;

    explicit LumoChannelTreeViewPrivate(LumoChannelViews* creator);

    // Finds the native tree in the channel window, collects once and starts the timer.
    void init();
    void collect();
    void queryFullUpdate();
    QVariantMap viewInfo() const;
    // The joined channel is huge (also when the client cannot say).
    bool hugeChannel() const;

    void onRangeChanged(uint32_t oldBegin, uint32_t oldCount) override;
    void onViewInfoChanged(int scrollRow, uint32_t oldCount) override;
    void changeViewInfo(int scrollRow, uint32_t oldCount);

    // The channel service's interface, from the creator's component root (or the
    // client's component manager).
    template <typename T>
    comptr<T> channelService() const {
        IKZComRoot* root = creator ? creator->comRoot() : nullptr;
        return root ? getServiceInterface<T>(root, lumo::service::kChannelService)
                    : getComService<T>(lumo::service::kChannelService);
    }
    LumoChannelTreeView* view() const;

    QPointer<LumoChannelViews> creator;
    QPointer<GexHPTreeWidget> nativeTree;
    QPointer<GexHPTreeModel> nativeModel;
    QList<quint64> idAndInfos;
    QList<UID_T> userIds;
    QList<UID_T> channelIds;
    std::vector<LumoChannelTreeNewViewUserInfo> userRecords[2];
    // What the user rows are read from, made at the first collect that reads them.
    std::unique_ptr<UserRowSources> userSources;
    std::vector<LumoChannelTreeNewViewChannelInfo> channelRecords[2];
    QBasicTimer timer;
    uint32_t collectBegin = 0;

private:
    // Emits unless the window is as last emitted and nothing goes with it.
    void emitView(const QList<quint64>& ids, const QVariantList& userInfos,
                  const QVariantList& channelInfos);
    QVariantList userMaps() const;
    QVariantList channelMaps() const;

    bool m_emitted = false;
    uint32_t m_lastBegin = 0;
    uint32_t m_lastCount = 0;
    uint32_t m_lastTotal = 0;
};
