/*
 * Makes older-style tree views for pages, each with this object as creator, and keeps a shared
 * pointer on the last one so it lives on after the page lets go.
 */
#include "roomweb/channeltree/views/lumochannelviews.h"

#include <QMetaType>

#include "roomweb/channeltree/views/lumochanneltreeview.h"
#include "roomweb/core/boundary.h"

LumoChannelViews::LumoChannelViews(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, nullptr, Reach::Unnamed) {
    // The static makes the shared-pointer type registration run once per process.
    static const int registered = qRegisterMetaType<QSharedPointer<LumoChannelTreeView>>(
        "QSharedPointer<LumoChannelTreeView>");
    (void)registered;
}

// The kept view goes first, while the root it reaches the client through is still held.
LumoChannelViews::~LumoChannelViews() {
    m_treeView.reset();
}

QSharedPointer<LumoChannelTreeView> LumoChannelViews::createChannelTreeView() {
    return lumo::guarded(
        "LumoChannelViews::createChannelTreeView", QSharedPointer<LumoChannelTreeView>(), [&] {
            m_treeView = QSharedPointer<LumoChannelTreeView>(new LumoChannelTreeView(this));
            return m_treeView;
        });
}
