/*
 * Defines the load-time singleton and its setter, which stores the flag before emitting so that a
 * listener reading allFolderExpandState() during the signal already sees the new value.
 */
#include "roomweb/channeltree/lumochanneltreestate.h"

LumoChannelTreeState LumoChannelTreeState::s_instance;

LumoChannelTreeState::LumoChannelTreeState() = default;
LumoChannelTreeState::~LumoChannelTreeState() = default;

LumoChannelTreeState* LumoChannelTreeState::instance() {
    return &s_instance;
}

void LumoChannelTreeState::setAllFolderExpandState(bool isExpand) {
    m_allFolderExpanded = isExpand;
    emit allFolderExpandStateChanged(isExpand);
}
