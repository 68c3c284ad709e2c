// The base of a paged view: the window a page shows over a long list (its first row, its
// number of rows, the rows in all), with the changes of the window handed to a private
// part that each concrete view supplies. The view owns its private part. GUI thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

class LumoChannelViewBase;

class LumoChannelViewBasePrivate {
public:
    LumoChannelViewBasePrivate() = default;
    LumoChannelViewBasePrivate(const LumoChannelViewBasePrivate&) = delete;
    LumoChannelViewBasePrivate& operator=(const LumoChannelViewBasePrivate&) = delete;

    // After setRange stored a new begin or count.
    virtual void onRangeChanged(uint32_t oldBegin, uint32_t oldCount) = 0;
    // After setCount or setViewInfo stored a count.
    virtual void onViewInfoChanged(int scrollRow, uint32_t oldCount) = 0;
    virtual ~LumoChannelViewBasePrivate();

    LumoChannelViewBase* q = nullptr;
    uint32_t begin = 0;
    uint32_t count = 0;
    uint32_t total = 0;
};

class LumoChannelViewBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint begin READ getBegin WRITE setBegin NOTIFY rangeChanged)
    Q_PROPERTY(uint count READ getCount WRITE setCount NOTIFY rangeChanged)
    Q_PROPERTY(uint total READ getTotal WRITE setTotal NOTIFY totalChanged)
public:
    ~LumoChannelViewBase() override;

signals:
    // The notice of begin and count; this library never emits it itself.
    void rangeChanged();
    void totalChanged();

public:
    Q_INVOKABLE uint getBegin() const;
    Q_INVOKABLE void setBegin(uint v);
    Q_INVOKABLE uint getCount() const;
    Q_INVOKABLE void setCount(uint v);
    // Stores the count, changed or not, and tells the private part.
    Q_INVOKABLE void setViewInfo(int scrollRow, uint count);
    Q_INVOKABLE void setRange(uint begin, uint count);
    Q_INVOKABLE uint getTotal() const;
    Q_INVOKABLE void setTotal(uint v);

protected:
    // Takes the private part and makes this view its q, with an empty window.
    LumoChannelViewBase(std::unique_ptr<LumoChannelViewBasePrivate> d, QObject* parent);

    LumoChannelViewBasePrivate* d_ptr() const { return m_d.get(); }

private:
    std::unique_ptr<LumoChannelViewBasePrivate> m_d;
};
