// One user row of the channel tree views as pages receive it: the member's facts read
// from its client record, and the converters that make the row's map (see
// roomweb/channel/base/variantconvertor.h), one per view kind. The channel user object
// answers a page's question about a member with this row too. GUI thread only.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/commonservice.h"
#include "client/propbag.h"
#include "client/uid.h"
#include "kzbase/unk.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/host/propbagreader.h"

class LumoChannelTreeViewUserInfoConvertor;

// One user row, its fields in the order of the converter's properties.
struct LumoChannelTreeViewUserInfo {
    using VariantConvertor = LumoChannelTreeViewUserInfoConvertor;

    uint64_t uid = 0;
    uint64_t pid = 0;  // the member's sub-channel
    QString nickname;
    int gender = 0;
    QString signature;
    bool bindedPhone = false;
    bool vip = false;
    uint32_t vipLevel = 0;  // at most 9
    bool vipFace = false;
    bool superVip = false;
    bool annualVip = false;
    bool officialuid = false;
    bool officiallumono = false;
    bool svip = false;
    uint32_t svipLevel = 0;
    bool superVipName2 = false;
    uint32_t sortTipsType = 0;
    bool canHandle = false;
    bool purpleDiamond = false;
    uint64_t lumoNumber = 0;
    uint32_t level = 0;
    uint32_t rewardsPoint = 0;
    uint32_t activity = 0;
    int role = 0;
    uint32_t rewardsPonitInChannel = 0;
    bool enableVoice = false;
    bool enableText = false;
    QString displaySignature;
    QString displayNickname;
    bool speaking = false;
    uint32_t speakVolume = 0;
    bool ignoreVoice = false;
    bool ignoreText = false;
    QString nickColor;  // "#rrggbb"
    QVariantMap strPluginExtent;
    bool settled = false;
    comptr<IPropBagWrapper> bag;  // the record the row was read from; not a map key
    // What displayNickname was made from besides the nick; not map keys. The fallback
    // counts only for a nick that shows nothing (`nickBlank`), and is kept only then.
    QFont nickFont;
    bool nickBlank = false;
    QString nickFallback;
};

// What the converters of user rows read: one getter per field, over a row that
// outlives the converter. Numbers that pages take as JavaScript numbers are qreal.
class LumoChannelTreeUserFields {
public:
    explicit LumoChannelTreeUserFields(const LumoChannelTreeViewUserInfo& row) : m_row(row) {}

    qreal uid() const;
    QString nickname() const;
    int gender() const;
    QString signature() const;
    bool bindedPhone() const;
    bool vip() const;
    quint32 vipLevel() const;
    bool vipFace() const;
    bool superVip() const;
    bool annualVip() const;
    bool officialuid() const;
    bool officiallumono() const;
    bool svip() const;
    quint32 svipLevel() const;
    bool superVipName2() const;
    quint32 sortTipsType() const;
    bool canHandle() const;
    bool purpleDiamond() const;
    qreal lumoNumber() const;
    quint32 level() const;
    quint32 rewardsPoint() const;
    quint32 activity() const;
    int role() const;
    quint32 rewardsPonitInChannel() const;
    bool enableVoice() const;
    bool enableText() const;
    QString displaySignature() const;
    QString displayNickname() const;
    bool speaking() const;
    quint32 speakVolume() const;
    bool ignoreVoice() const;
    bool ignoreText() const;
    QString nickColor() const;
    QVariantMap strPluginExtent() const;
    bool settled() const;

protected:
    const LumoChannelTreeViewUserInfo& m_row;
};

// The converter of a user row: one property per field, in field order; "pid" is a
// 64-bit number.
class LumoChannelTreeViewUserInfoConvertor : public QObject, public LumoChannelTreeUserFields {
    Q_OBJECT
    Q_PROPERTY(qreal uid READ uid)
    Q_PROPERTY(quint64 pid READ pid)
    Q_PROPERTY(QString nickname READ nickname)
    Q_PROPERTY(int gender READ gender)
    Q_PROPERTY(QString signature READ signature)
    Q_PROPERTY(bool bindedPhone READ bindedPhone)
    Q_PROPERTY(bool vip READ vip)
    Q_PROPERTY(quint32 vipLevel READ vipLevel)
    Q_PROPERTY(bool vipFace READ vipFace)
    Q_PROPERTY(bool superVip READ superVip)
    Q_PROPERTY(bool annualVip READ annualVip)
    Q_PROPERTY(bool officialuid READ officialuid)
    Q_PROPERTY(bool officiallumono READ officiallumono)
    Q_PROPERTY(bool svip READ svip)
    Q_PROPERTY(quint32 svipLevel READ svipLevel)
    Q_PROPERTY(bool superVipName2 READ superVipName2)
    Q_PROPERTY(quint32 sortTipsType READ sortTipsType)
    Q_PROPERTY(bool canHandle READ canHandle)
    Q_PROPERTY(bool purpleDiamond READ purpleDiamond)
    Q_PROPERTY(qreal lumoNumber READ lumoNumber)
    Q_PROPERTY(quint32 level READ level)
    Q_PROPERTY(quint32 rewardsPoint READ rewardsPoint)
    Q_PROPERTY(quint32 activity READ activity)
    Q_PROPERTY(int role READ role)
    Q_PROPERTY(quint32 rewardsPonitInChannel READ rewardsPonitInChannel)
    Q_PROPERTY(bool enableVoice READ enableVoice)
    Q_PROPERTY(bool enableText READ enableText)
    Q_PROPERTY(QString displaySignature READ displaySignature)
    Q_PROPERTY(QString displayNickname READ displayNickname)
    Q_PROPERTY(bool speaking READ speaking)
    Q_PROPERTY(quint32 speakVolume READ speakVolume)
    Q_PROPERTY(bool ignoreVoice READ ignoreVoice)
    Q_PROPERTY(bool ignoreText READ ignoreText)
    Q_PROPERTY(QString nickColor READ nickColor)
    Q_PROPERTY(QVariantMap strPluginExtent READ strPluginExtent)
    Q_PROPERTY(bool settled READ settled)
public:
    explicit LumoChannelTreeViewUserInfoConvertor(const LumoChannelTreeViewUserInfo& row)
        : LumoChannelTreeUserFields(row) {}

    // The row's map: the 36 fields and "objectName".
    static QVariantMap toVariantMap(const LumoChannelTreeViewUserInfo& row);

    quint64 pid() const { return m_row.pid; }
};

// The converter of the new tree view's user rows: the same properties, "pid" a
// JavaScript number.
class LumoChannelTreeNewViewUserInfoConvertor : public QObject, public LumoChannelTreeUserFields {
    Q_OBJECT
    Q_PROPERTY(qreal uid READ uid)
    Q_PROPERTY(qreal pid READ pid)
    Q_PROPERTY(QString nickname READ nickname)
    Q_PROPERTY(int gender READ gender)
    Q_PROPERTY(QString signature READ signature)
    Q_PROPERTY(bool bindedPhone READ bindedPhone)
    Q_PROPERTY(bool vip READ vip)
    Q_PROPERTY(quint32 vipLevel READ vipLevel)
    Q_PROPERTY(bool vipFace READ vipFace)
    Q_PROPERTY(bool superVip READ superVip)
    Q_PROPERTY(bool annualVip READ annualVip)
    Q_PROPERTY(bool officialuid READ officialuid)
    Q_PROPERTY(bool officiallumono READ officiallumono)
    Q_PROPERTY(bool svip READ svip)
    Q_PROPERTY(quint32 svipLevel READ svipLevel)
    Q_PROPERTY(bool superVipName2 READ superVipName2)
    Q_PROPERTY(quint32 sortTipsType READ sortTipsType)
    Q_PROPERTY(bool canHandle READ canHandle)
    Q_PROPERTY(bool purpleDiamond READ purpleDiamond)
    Q_PROPERTY(qreal lumoNumber READ lumoNumber)
    Q_PROPERTY(quint32 level READ level)
    Q_PROPERTY(quint32 rewardsPoint READ rewardsPoint)
    Q_PROPERTY(quint32 activity READ activity)
    Q_PROPERTY(int role READ role)
    Q_PROPERTY(quint32 rewardsPonitInChannel READ rewardsPonitInChannel)
    Q_PROPERTY(bool enableVoice READ enableVoice)
    Q_PROPERTY(bool enableText READ enableText)
    Q_PROPERTY(QString displaySignature READ displaySignature)
    Q_PROPERTY(QString displayNickname READ displayNickname)
    Q_PROPERTY(bool speaking READ speaking)
    Q_PROPERTY(quint32 speakVolume READ speakVolume)
    Q_PROPERTY(bool ignoreVoice READ ignoreVoice)
    Q_PROPERTY(bool ignoreText READ ignoreText)
    Q_PROPERTY(QString nickColor READ nickColor)
    Q_PROPERTY(QVariantMap strPluginExtent READ strPluginExtent)
    Q_PROPERTY(bool settled READ settled)
public:
    explicit LumoChannelTreeNewViewUserInfoConvertor(const LumoChannelTreeViewUserInfo& row)
        : LumoChannelTreeUserFields(row) {}

    // The row's map: the 36 fields and "objectName".
    static QVariantMap toVariantMap(const LumoChannelTreeViewUserInfo& row);

    qreal pid() const { return qreal(m_row.pid); }
};

// What user rows are read from besides the member's record: the client's services, the
// sub-channels' records, the application's font and the fallback nick. A view keeps one
// for its life and starts each run of reads (one window's rows) with beginRun(). The
// client's services are looked up once, like the component root itself: the client keeps
// them for the channel's life, so a view keeps each one it found, and one not found yet is
// looked up again at the next run. The sub-channels' records and the font are read again
// each run, the fallback nick at most once a run. GUI thread only.
class UserRowSources {
public:
    // Looks the services up and begins the first run.
    UserRowSources();
    UserRowSources(const UserRowSources&) = delete;
    UserRowSources& operator=(const UserRowSources&) = delete;

    // Begins another run: looks up the services still missing, takes the application's
    // font and forgets what the last run read of sub-channels, the official-account check
    // and the fallback nick.
    void beginRun();
    // A view's sources for its next run: made at the first (in `kept`), begun again after.
    static UserRowSources& forRun(std::unique_ptr<UserRowSources>& kept);

    // What the sub-channel's record says about typing and speaking, read once per
    // sub-channel.
    const PropBagReader::SubChannelRules& subChannelRules(uint32_t sid);
    // The client's official-account check (null without it), looked up on first use: only
    // the fields that are not compared ask it, and a run of unchanged rows reads none.
    ILumoCheckOfficialUser* official();
    // The tree's nick colours, from `window` (none without it).
    NickColours& nickColours() { return *m_nickColours; }

    comptr<ILumoChannelUserList> users;
    comptr<ILumoChannelWindow> window;
    comptr<ILumoChannelVoiceInfo> voice;
    comptr<IChannelAudioLogic> audio;
    QFont font;
    // The translation of the fallback nick, asked for once a run and only when some nick
    // shows nothing: most runs never need it.
    const QString& fallbackNick();

private:
    comptr<ILumoChannelInfomation> m_channel;
    std::optional<NickColours> m_nickColours;  // always made, again when `window` is found
    std::vector<std::pair<uint32_t, PropBagReader::SubChannelRules>> m_subChannels;
    comptr<ILumoCheckOfficialUser> m_official;
    bool m_officialKnown = false;
    QString m_fallbackNick;
    bool m_fallbackKnown = false;
};

// The row of the member whose record `bag` is; null for a null record. The caller owns it.
std::unique_ptr<LumoChannelTreeViewUserInfo> buildTreeViewUserInfo(IPropBagWrapper* bag);
// Reads every field of `row` from the member's record `bag` (not null), which the row keeps.
void readTreeViewUserInfo(IPropBagWrapper* bag, LumoChannelTreeViewUserInfo& row);
// The same with the run's sources. The display texts of `before` (a row read earlier, or
// null) are taken over where they were made from the same inputs, as functions of those
// alone: the display nick from the same nick, font and fallback (measuring the nick's
// width is the dearest part of a row), the display signature from the same signature
// without a tag in square brackets (a tag's picture is asked of the client every time),
// and the colour's text from the same colour.
void readTreeViewUserInfo(IPropBagWrapper* bag, LumoChannelTreeViewUserInfo& row,
                          UserRowSources& sources, const LumoChannelTreeViewUserInfo* before);

// A user row of the new tree view, kept to be compared with the row sent before it.
struct LumoChannelTreeNewViewUserInfo : LumoChannelTreeViewUserInfo {
    using VariantConvertor = LumoChannelTreeNewViewUserInfoConvertor;

    // Fills the row of `uid` from the channel's user list. True when it counts as
    // changed: there is no previous row, the previous row is another user's, or a field
    // that pages show differs from it (the marks derived from the record and the plug-in
    // map are not compared, so a change in them alone is not sent). Without the user
    // list or the user's record the row is left empty but for its uid, unreported.
    static bool fill(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                     const LumoChannelTreeNewViewUserInfo* previous);
    // The same with the run's sources.
    static bool fill(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                     const LumoChannelTreeNewViewUserInfo* previous, UserRowSources& sources);
    // As fill, for a view that hands a row on only when it counts as changed and keeps it
    // only to compare the next one with: of a row that counts as unchanged, the fields
    // that are not compared are taken over from `previous` rather than read.
    static bool refresh(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                        const LumoChannelTreeNewViewUserInfo* previous, UserRowSources& sources);
};
