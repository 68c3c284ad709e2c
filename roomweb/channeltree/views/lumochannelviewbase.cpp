/*
 * Stores the page's window in the private part and tells it what changed. setBegin goes through
 * setRange, which calls onRangeChanged with the old begin and count. setCount and setViewInfo call
 * onViewInfoChanged with the old count and a scroll amount, 0 for setCount. These three run inside
 * lumo::guarded, so an exception is logged rather than passed to the page, and none of the setters
 * emits rangeChanged.
 */
#include "roomweb/channeltree/views/lumochannelviewbase.h"

#include "roomweb/core/boundary.h"

LumoChannelViewBasePrivate::~LumoChannelViewBasePrivate() = default;

LumoChannelViewBase::LumoChannelViewBase(std::unique_ptr<LumoChannelViewBasePrivate> d,
                                         QObject* parent)
    : QObject(parent), m_d(std::move(d)) {
    m_d->q = this;
    m_d->begin = 0;
    m_d->count = 0;
    m_d->total = 0;
}

LumoChannelViewBase::~LumoChannelViewBase() = default;

uint LumoChannelViewBase::getBegin() const {
    return m_d->begin;
}

void LumoChannelViewBase::setBegin(uint v) {
    setRange(v, m_d->count);
}

uint LumoChannelViewBase::getCount() const {
    return m_d->count;
}

void LumoChannelViewBase::setCount(uint v) {
    lumo::guarded("LumoChannelViewBase::setCount", [&] {
        if (v == m_d->count)
            return;
        const uint32_t old = m_d->count;
        m_d->count = v;
        m_d->onViewInfoChanged(0, old);
    });
}

void LumoChannelViewBase::setViewInfo(int scrollRow, uint count) {
    lumo::guarded("LumoChannelViewBase::setViewInfo", [&] {
        const uint32_t old = m_d->count;
        m_d->count = count;
        m_d->onViewInfoChanged(scrollRow, old);
    });
}

void LumoChannelViewBase::setRange(uint begin, uint count) {
    lumo::guarded("LumoChannelViewBase::setRange", [&] {
        if (begin == m_d->begin && count == m_d->count)
            return;
        const uint32_t oldBegin = m_d->begin;
        const uint32_t oldCount = m_d->count;
        m_d->begin = begin;
        m_d->count = count;
        m_d->onRangeChanged(oldBegin, oldCount);
    });
}

uint LumoChannelViewBase::getTotal() const {
    return m_d->total;
}

// setTotal runs unguarded and emits totalChanged only for a new value.
void LumoChannelViewBase::setTotal(uint v) {
    if (v == m_d->total)
        return;
    m_d->total = v;
    emit totalChanged();
}
