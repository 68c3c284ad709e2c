// One channel row of the channel tree views as pages receive it: the sub-channel's facts
// from its client record, the client's questions about it and the tree that shows it, and
// the converter that makes the row's map (see roomweb/channel/base/variantconvertor.h).
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

#include "client/propbag.h"
#include "client/uid.h"
#include "kzbase/unk.h"

class ILumoChannelInfomation;
class LumoChannelTreeModel;
class LumoChannelTreeNewViewChannelInfoConvertor;
class LumoChannelTreeViewChannelInfoConvertor;

// Whether the joined channel is huge: its current channel's flag "bHugeChannel";
// `unknown` without the channel information or the current channel.
bool isHugeChannel(ILumoChannelInfomation* info, bool unknown);

// Where a channel row's name, children and user count come from: the tree that shows it.
class ChannelRowSources {
public:
    virtual QString name(UID_T sid) const = 0;
    virtual bool hasChildren(UID_T sid) const = 0;
    // The users in the sub-channel and below it; read when the record gives no count.
    virtual uint32_t userCount(UID_T sid) const = 0;

protected:
    ~ChannelRowSources() = default;
};

// The rows of the new tree view come from its model.
class ModelChannelRowSources final : public ChannelRowSources {
public:
    explicit ModelChannelRowSources(const LumoChannelTreeModel& model) : m_model(model) {}
    QString name(UID_T sid) const override;
    bool hasChildren(UID_T sid) const override;
    uint32_t userCount(UID_T sid) const override;

private:
    const LumoChannelTreeModel& m_model;
};

// One channel row, its fields in the order of the converter's properties.
struct LumoChannelTreeNewViewChannelInfo {
    using VariantConvertor = LumoChannelTreeNewViewChannelInfoConvertor;

    uint64_t sid = 0;
    QString name;
    bool current = false;  // the own user's sub-channel
    bool lobby = false;    // the top channel
    bool locked = false;   // has a password
    bool charge = false;
    bool reception = false;
    bool recommended = false;
    bool hasChildren = false;
    uint32_t onlineUserCount = 0;
    quint32 templateId = 0;
    QString templateName;
    comptr<IPropBagWrapper> bag;  // the record the row was read from; not a map key

    // Fills the row of `sid` from the channel information and `sources`. A previous row
    // of the same record object lends its sid, lobby flag and template; everything else
    // is read again, as the client may change a record in place. True when the row counts
    // as changed: there is no previous row, or its record object, name, current, locked,
    // charge, reception, recommended, children, user count or template differs. Without
    // the channel information or the record the row is left empty but for its sid,
    // unreported.
    static bool fill(UID_T sid, LumoChannelTreeNewViewChannelInfo& row,
                     const LumoChannelTreeNewViewChannelInfo* previous,
                     const ChannelRowSources& sources);
};

// What the converters of channel rows read: one getter per field, over a row that
// outlives the converter.
class LumoChannelTreeChannelFields {
public:
    explicit LumoChannelTreeChannelFields(const LumoChannelTreeNewViewChannelInfo& row)
        : m_row(row) {}

    QString name() const { return m_row.name; }
    bool current() const { return m_row.current; }
    bool lobby() const { return m_row.lobby; }
    bool locked() const { return m_row.locked; }
    bool charge() const { return m_row.charge; }
    bool reception() const { return m_row.reception; }
    bool recommended() const { return m_row.recommended; }
    bool hasChildren() const { return m_row.hasChildren; }
    quint32 onlineUserCount() const { return m_row.onlineUserCount; }
    quint32 templateId() const { return m_row.templateId; }
    QString templateName() const { return m_row.templateName; }

protected:
    const LumoChannelTreeNewViewChannelInfo& m_row;
};

// The converter of the new tree view's channel rows: one property per field, in field
// order; "sid" a JavaScript number.
class LumoChannelTreeNewViewChannelInfoConvertor : public QObject,
                                                   public LumoChannelTreeChannelFields {
    Q_OBJECT
    Q_PROPERTY(qreal sid READ sid)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(bool current READ current)
    Q_PROPERTY(bool lobby READ lobby)
    Q_PROPERTY(bool locked READ locked)
    Q_PROPERTY(bool charge READ charge)
    Q_PROPERTY(bool reception READ reception)
    Q_PROPERTY(bool recommended READ recommended)
    Q_PROPERTY(bool hasChildren READ hasChildren)
    Q_PROPERTY(quint32 onlineUserCount READ onlineUserCount)
    Q_PROPERTY(quint32 templateId READ templateId)
    Q_PROPERTY(QString templateName READ templateName)
public:
    explicit LumoChannelTreeNewViewChannelInfoConvertor(
        const LumoChannelTreeNewViewChannelInfo& row)
        : LumoChannelTreeChannelFields(row) {}

    // The row's map: the 12 fields and "objectName".
    static QVariantMap toVariantMap(const LumoChannelTreeNewViewChannelInfo& row);

    qreal sid() const { return qreal(m_row.sid); }
};

// The converter of the older tree view's channel rows: the same properties, "sid" a
// 64-bit number.
class LumoChannelTreeViewChannelInfoConvertor : public QObject,
                                                public LumoChannelTreeChannelFields {
    Q_OBJECT
    Q_PROPERTY(quint64 sid READ sid)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(bool current READ current)
    Q_PROPERTY(bool lobby READ lobby)
    Q_PROPERTY(bool locked READ locked)
    Q_PROPERTY(bool charge READ charge)
    Q_PROPERTY(bool reception READ reception)
    Q_PROPERTY(bool recommended READ recommended)
    Q_PROPERTY(bool hasChildren READ hasChildren)
    Q_PROPERTY(quint32 onlineUserCount READ onlineUserCount)
    Q_PROPERTY(quint32 templateId READ templateId)
    Q_PROPERTY(QString templateName READ templateName)
public:
    explicit LumoChannelTreeViewChannelInfoConvertor(const LumoChannelTreeNewViewChannelInfo& row)
        : LumoChannelTreeChannelFields(row) {}

    // The row's map: the 12 fields and "objectName".
    static QVariantMap toVariantMap(const LumoChannelTreeNewViewChannelInfo& row);

    quint64 sid() const { return m_row.sid; }
};

// The channel row as the older tree view names its converter.
struct LumoChannelTreeViewChannelInfo : LumoChannelTreeNewViewChannelInfo {
    using VariantConvertor = LumoChannelTreeViewChannelInfoConvertor;
};
