// The stand-in client's controls: its services and their interfaces, property bags,
// named events and late-bound calls, the state of the channel and its users, and the
// client's side of a channel entry. Only tests and stand-in programs include this.
//
// The web-component library (liblumoquarn2) holds a table of services by name, each
// answering interfaces by id text, plus the interfaces of the component root itself.
// Both the component root (export "getComRoot") and kzbase's comMgr() answer from it.
// The objects below are the client's state: a test or program makes them, puts them on
// their services (ClientBuilder and installClient do both) and changes their fields.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/addonservices.h"
#include "client/bulletinwidget.h"
#include "client/channeladdon.h"
#include "client/channelaudio.h"
#include "client/channelfollow.h"
#include "client/channellogic.h"
#include "client/channelmessage.h"
#include "client/channelservice.h"
#include "client/channelsetting.h"
#include "client/channelwindow.h"
#include "client/chatservices.h"
#include "client/commonservice.h"
#include "client/comstore.h"
#include "client/configcenter.h"
#include "client/imageservices.h"
#include "client/linkservices.h"
#include "client/maixulist.h"
#include "client/nativeui.h"
#include "client/opconnection.h"
#include "client/propbag.h"
#include "client/report.h"
#include "client/serviceconnection.h"
#include "client/sharedconfig.h"
#include "client/testconfig.h"
#include "client/ticket.h"
#include "client/utilityservices.h"
#include "client/vipservice.h"
#include "gexfw/framewindow.h"
#include "gexfw/widgets.h"
#include "kzbase/commgr.h"
#include "platform/recorder.h"

namespace client::testing {

// Restores the stand-in's state: no services, no interfaces on the component root, no
// operation connection. Objects that others still hold stay alive until let go.
void reset();

// ---- Objects ------------------------------------------------------------------------

// The stand-in's objects: counted, deleted on their last Release, answering IUnk and
// their own interface (and what queryMore adds).
template <typename Interface>
class Object : public Interface {
public:
    unsigned long AddRef() override { return ++m_refs; }
    unsigned long Release() override {
        unsigned long left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    bool QueryInterface(const char* const& id, void** out) override {
        if (!out || !id)
            return false;
        if (std::strcmp(id, kz_interface_id<Interface>::text()) == 0 ||
            std::strcmp(id, kz_interface_id<IUnk>::text()) == 0) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return true;
        }
        if (IUnk* more = queryMore(id)) {
            *out = more;
            return true;
        }
        return false;
    }
    unsigned long refCount() const { return m_refs; }

protected:
    Object() = default;
    virtual ~Object() = default;
    // Another interface that this object hands out, with a reference added; or null.
    virtual IUnk* queryMore(const char*) { return nullptr; }

private:
    std::atomic<unsigned long> m_refs{0};
};

template <typename T, typename... A>
comptr<T> make(A&&... args) {
    return comptr<T>(new T(std::forward<A>(args)...));
}

// The calls an object received, one text per call: "send(0,ab)", with bytes and narrow
// texts shown as UTF-8 and sets as "{1,3}".
using Calls = platform::Recorder<QString, QStringList>;

// ---- Property bags ------------------------------------------------------------------

// Commits the own user's changes: records "commit".
class MyInfoWriter final : public Object<IMyInfoWritter> {
public:
    void commit() override { calls.record(QStringLiteral("commit")); }
    Calls calls;
};

// A read-only bag with typed values set by field name. A getter of another type than
// the value's answers the number it holds (0 for text); getString of a number is null.
class PropBag final : public Object<IPropBagWrapper> {
public:
    PropBag& setBool(const wchar_t* name, bool value);
    PropBag& setByte(const wchar_t* name, uint8_t value);
    PropBag& setUInt32(const wchar_t* name, uint32_t value);
    PropBag& setUInt64(const wchar_t* name, uint64_t value);
    PropBag& setString(const wchar_t* name, const std::wstring& value);
    PropBag& setRaw(const wchar_t* name, const std::string& bytes);
    PropBag& remove(const wchar_t* name);

    int has(const NAME_ID& id) override;
    const wchar_t* getString(const NAME_ID& id) override;
    uint64_t getUInt64(const NAME_ID& id) override;
    uint32_t getUInt32(const NAME_ID& id) override;
    uint8_t getByte(const NAME_ID& id) override;
    int getBool(const NAME_ID& id) override;
    const uint8_t* getRaw(const NAME_ID& id, uint32_t& length) override;
    int isChanged(const NAME_ID& id) override;
    // Marks a field as changed, as the bag of an update does.
    PropBag& markChanged(const wchar_t* name);
    // Texts kept under keys of their own, apart from the fields.
    PropBag& setKeyText(const wchar_t* key, const std::wstring& text);
    const wchar_t* getTextByKey(const wchar_t* key) override;
    // Keeps the text under its key and records "setText(key,value)" in `textWrites`.
    void setTextByKey(const wchar_t* key, const wchar_t* value) override;
    Calls textWrites;
    // Answered by query for IMyInfoWritter while set.
    comptr<MyInfoWriter> writer;

    // Side values, kept apart from the fields of the same name.
    PropBag& setSide(const wchar_t* name, uint32_t value);
    bool hasSide(const wchar_t* name) const { return m_sides.count(name) != 0; }
    uint32_t side(const wchar_t* name) const;
    int hasSideValue(const NAME_ID& id) override;
    uint32_t getSideValue(const NAME_ID& id) override;
    void setSideValue(const NAME_ID& id, uint32_t value) override;

private:
    struct Value {
        bool isText = false;
        uint64_t number = 0;
        std::wstring text;
        std::string raw;
    };
    PropBag& put(const wchar_t* name, Value value);
    const Value* find(NAME_ID id) const;
    std::map<std::wstring, Value> m_values;
    std::map<std::wstring, uint32_t> m_sides;
    std::set<std::wstring> m_changed;
    std::map<std::wstring, std::wstring> m_keyTexts;

protected:
    IUnk* queryMore(const char* id) override;
};

// A settings bag being filled; keeps what was written, in order.
class SettingsBag final : public Object<IPropBagWriter> {
public:
    void setText(const wchar_t* key, const wchar_t* value) override;
    std::vector<std::pair<std::wstring, std::wstring>> entries;
};

class PropBagSet final : public Object<IPropBagSetWrapper> {
public:
    void newBag(comptr<IPropBagWriter>& out) override;
    // Every bag handed out, in order.
    std::vector<comptr<SettingsBag>> bags;
};

// ---- The common service -------------------------------------------------------------

class Authentication final : public Object<ILumoAuthentication> {
public:
    uint64_t myUid() override { return uid; }
    int64_t serverTime() override { return time; }
    int loginType() override { return login; }
    uint64_t uid = 0;
    int64_t time = 0;
    int login = 0;
};

// Official while listed.
class CheckOfficialUser final : public Object<ILumoCheckOfficialUser> {
public:
    bool isOfficialUid(uint64_t uid) override { return uids.count(uid) != 0; }
    bool isOfficialNumber(uint64_t number) override { return numbers.count(number) != 0; }
    std::set<uint64_t> uids;
    std::set<uint64_t> numbers;
};

class Config final : public Object<ILumoConfig> {
public:
    std::wstring getText(const wchar_t* key) override;
    std::map<std::wstring, std::wstring> texts;
};

class TestConfig final : public Object<ILumoTestConfig> {
public:
    QString value(const char* key) override;
    std::map<std::string, QString> values;
};

// Named events and the late-bound call.
class DebusHelper final : public Object<ILumoDebusHelper> {
public:
    struct Subscription {
        std::string service;
        std::string event;
        QPointer<QObject> receiver;
        std::string slot;
    };
    struct Call {
        std::string service;
        std::string iface;
        std::string method;
        QVariantList args;
    };

    bool subscribe(const char* service, const char* event, QObject* receiver,
                   const char* slot) override;
    QVariant invoke(const char* service, const char* iface, const char* method,
                    QVariantList args) override;

    // Invokes the subscribed slots of living receivers on the GUI thread (at once when
    // called there, else queued); returns how many slots were called at once.
    int fire(const char* service, const char* event, const QVariantList& args);
    // The answer of invoke(service, iface, method, ...).
    void setAnswer(const std::string& service, const std::string& iface, const std::string& method,
                   const QVariant& answer);

    std::vector<Subscription> subscriptions;
    std::vector<Call> calls;
    std::map<std::string, QVariant> answers;
};

class ConfigCenter final : public Object<ILumoConfigCenter> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    bool isReady() override { return ready; }
    bool getValue(const char* key, std::string& value) override;
    std::string getSourceJsData() override { return sourceJsData; }
    // Becomes ready with `config` and tells the receivers.
    void makeReady(const std::map<std::string, std::string>& config);

    bool ready = false;
    std::map<std::string, std::string> values;
    std::string sourceJsData;

signals:
    void configReadyNotify(const std::map<std::string, std::string>& config);
};

// ---- The channel service ------------------------------------------------------------

// One change of users' records for the user list's change signal.
class UserInfoChange final : public Object<IUserInfoChange> {
public:
    int hasRecord() override { return bag ? 1 : 0; }
    comptr<IPropBagWrapper> record() override;
    comptr<PropBag> bag;
};

// Setting a user's ignore-voice state also sets "bIsIgnoreVoice" in the user's bag. A
// user's sub-channel and nick are those of its bag ("dwPid", "strNickname"). Tests raise
// the client's signals by calling them: `users->allUsersLoaded()()`.
class ChannelUserList final : public Object<ILumoChannelUserList> {
public:
    comptr<IPropBagWrapper> getUserInfo(uint64_t uid) override;
    // Records the flag of each call in `subSidFlags`.
    uint32_t getUserSubSid(uint64_t uid, int flag) override;
    sigslot::signal0& allUsersLoaded() override { return m_allUsersLoaded; }
    sigslot::signal0& selfInfoCompleted() override { return m_selfInfoCompleted; }
    sigslot::signal1<IUserInfoChange*>& usersInfoChanged() override { return m_usersInfoChanged; }
    // The user's bag for form 1 or 2, null for any other form; records the form asked for.
    comptr<IPropBagWrapper> getUserData(uint64_t uid, int form) override;
    std::wstring getNickText(uint64_t uid) override;
    int getUserRole(uint64_t uid, uint32_t channelId) override;
    void setIgnoreVoice(uint64_t uid, bool ignore) override;
    void setUserSpeakerVolume(uint64_t uid, uint32_t volume) override;
    // The users whose bag names the sub-channel ("dwPid").
    uint32_t getUserCount(uint32_t subSid) override;
    // Answers relatedChannelAnswer and records the sub-channel asked about.
    uint32_t relatedChannel(uint32_t subSid, uint32_t reserved1, uint32_t reserved2) override;

    // The user's bag, made on first use.
    PropBag& addUser(uint64_t uid);
    void removeUser(uint64_t uid) { users.erase(uid); }
    void setRole(uint64_t uid, uint32_t channelId, int role) { roles[{uid, channelId}] = role; }

    std::map<uint64_t, comptr<PropBag>> users;
    std::map<std::pair<uint64_t, uint32_t>, int> roles;
    // "setIgnoreVoice(uid, 0|1)" and "setUserSpeakerVolume(uid, volume)", in order.
    std::vector<std::string> voiceCalls;
    uint32_t relatedChannelAnswer = 0;
    platform::Recorder<uint32_t> relatedChannelQueries;
    platform::Recorder<int> userDataForms;
    sigslot::signal1<IPropBagList*>& myUinfoChanged() override { return m_myUinfoChanged; }

    // The channel tree's feed. The user table reads `users` in uid order, then the quick
    // users in order (client/usertable.h makes rows for the change notice); none while
    // `offersUserTable` is false. Each
    // subscription to the change notice records the fields watched in `watchedFields`;
    // moves are recorded in `moves` ("moveUser(uid,from,to)", "moveAllUsers(from,to)")
    // and change nothing ("moveUsers({7,8},9)", "moveUsers({7,8},3,9)",
    // "moveUserSet(2,520,3,9,{7,8})" too); moveUser answers `moveUserAnswer`.
    comptr<Data::ITable> getUserTable() override;
    sigslot::signal3<int, Data::IRowSet*, Data::IRowSet*>& userTableChanged(
        const std::vector<NAME_ID>& watched) override;
    int moveUser(uint64_t uid, uint32_t fromSid, uint32_t toSid) override;
    void moveAllUsers(uint32_t fromSid, uint32_t toSid) override;
    void moveUsers(const std::vector<uint64_t>& uids, uint32_t toSid) override;
    void moveUsers(const std::vector<uint64_t>& uids, uint32_t fromSid, uint32_t toSid) override;
    void moveUserSet(uint32_t count, uint32_t asid, uint32_t fromSid, uint32_t toSid,
                     const std::set<uint64_t>& uids) override;
    // The change notice as the client raises it.
    void deliverUserTable(int kind, Data::IRowSet* rows, Data::IRowSet* before = nullptr) {
        m_userTableChanged(kind, rows, before);
    }
    size_t userTableReceivers() const { return m_userTableChanged.connectionCount(); }
    bool offersUserTable = true;
    int moveUserAnswer = 0;
    platform::Recorder<std::vector<NAME_ID>> watchedFields;
    Calls moves;
    // Notices of users' properties, the voice information and a channel of many users.
    // Records "watch(name,...)" in `propertyWatches`; every call hands out the same signal.
    sigslot::signal1<IPropBagList*>& usersPropertyChanged(const std::vector<NAME_ID>& ids) override;
    // The notice as the client raises it: one reference on the list per receiver.
    void deliverUsersPropertyChanged(IPropBagList* list);
    size_t usersPropertyReceivers() const { return m_usersPropertyChanged.connectionCount(); }
    // Users made quickly, for channels of 100,000 (the benchmarks'): records whose fields
    // are read without lookups by name. getUserInfo answers them when `users` has no bag
    // of the uid; the other questions about users do not know them.
    struct QuickUser {
        uint64_t uid = 0;
        std::wstring nickname;
        uint64_t lumoId = 0;  // "dwLumoId"
        uint32_t role = 0;    // "dwRole"
        uint8_t sex = 0;      // "btSex"
        uint32_t pid = 0;     // "dwPid", which the record has only when not 0
    };
    void addQuickUsers(const std::vector<QuickUser>& quick);
    size_t quickUserCount() const { return m_quickUsers.size(); }
    // The quick users in order, and one by uid (null for none).
    const std::vector<comptr<IPropBagWrapper>>& quickUsers() const { return m_quickUsers; }
    comptr<IPropBagWrapper> quickUser(uint64_t uid) const;
    // The quick users that have every field of `ids`, in order: made once for each list
    // of fields, until quick users are added (their fields never change).
    using QuickRows = std::shared_ptr<const std::vector<comptr<IPropBagWrapper>>>;
    QuickRows quickRows(const std::vector<NAME_ID>& ids);
    Calls propertyWatches;
    platform::Recorder<int> subSidFlags;
    comptr<ILumoChannelVoiceInfo> voice;  // handed out by query while set

protected:
    IUnk* queryMore(const char* id) override;

private:
    sigslot::signal3<int, Data::IRowSet*, Data::IRowSet*> m_userTableChanged;
    sigslot::signal0 m_allUsersLoaded;
    sigslot::signal0 m_selfInfoCompleted;
    sigslot::signal1<IUserInfoChange*> m_usersInfoChanged;
    sigslot::signal1<IPropBagList*> m_myUinfoChanged;
    std::vector<comptr<IPropBagWrapper>> m_quickUsers;
    std::unordered_map<uint64_t, size_t> m_quickIndex;
    std::map<std::vector<NAME_ID>, QuickRows> m_quickRows;
    sigslot::signal1<IPropBagList*> m_usersPropertyChanged;
};

// Records of channels or users as a channel signal hands them out.
class PropBagList final : public Object<IPropBagList> {
public:
    uint32_t count() override { return static_cast<uint32_t>(records.size()); }
    comptr<IPropBagWrapper> record(uint32_t index) override;
    // A new record at the end.
    PropBag& add();
    std::vector<comptr<PropBag>> records;
};

// The channel the own user is in; hands out the channel's user list and, while set, the
// microphone queue and the permission checker by query. Tests raise the client's signals by calling
// them: `channel->styleChanged()(sid, subSid, 2)`.
class ChannelInfo final : public Object<ILumoChannelInfomation> {
public:
    ChannelInfo();
    comptr<IPropBagWrapper> getSubChannelInfo(uint32_t subSid) override;
    uint32_t getAsid() override { return asid; }
    uint32_t getSid() override { return sid; }
    uint32_t getSubSid() override { return subSid; }
    sigslot::signal1<bool>& leaveReadySignal() override { return m_leaveReady; }
    sigslot::signal0& willLeaveSignal() override { return m_willLeave; }
    void setLeaveByWindowClose(bool byClose) override { leaveByWindowClose = byClose; }
    bool isLeaveByWindowClose() override { return leaveByWindowClose; }
    QString getName() override { return name; }
    int getStyle() override { return style; }
    sigslot::signal1<uint32_t>& subSidChanged() override { return m_subSidChanged; }
    sigslot::signal3<uint32_t, uint32_t, int>& styleChanged() override { return m_styleChanged; }
    sigslot::signal3<int, IPropBagList*, IUnk*>& channelInfoChanged() override {
        return m_channelInfoChanged;
    }
    comptr<IPropBagWrapper> currentChannel() override;
    void getChannelManager(comptr<ILumoChannelManager>& out) override { out = manager; }
    sigslot::signal2<uint32_t, uint32_t>& inChannelAlready() override { return m_inChannelAlready; }
    comptr<IPropBagList> currentManagerList() override;
    sigslot::signal3<int, IPropBagList*, IUnk*>& managerListChanged() override {
        return m_managerListChanged;
    }
    sigslot::signal0& informationChanged() override { return m_informationChanged; }
    sigslot::signal2<uint64_t, int>& maiXuModeChanged() override { return m_maiXuModeChanged; }
    // The chat's picture addresses: tests raise the notice with deliverImageUrl.
    sigslot::signal2<const std::wstring&, uint64_t>& imageUrlSignal() override {
        return m_imageUrl;
    }
    void deliverImageUrl(const std::wstring& url, uint64_t uid) { m_imageUrl(url, uid); }
    // The huge channel's user search: records "searchHugeChannelUsers(keyword)",
    // "searchMore(keyword,lastUid)" and "locateUserNotInChannel(uid)" in `calls`; tests
    // raise the answer and the further notice by calling them:
    // `channel->searchResult()({50002}, L"zhang", 0)`.
    void searchHugeChannelUsers(const std::wstring& keyword) override;
    void searchMore(const std::wstring& keyword, uint64_t lastUid) override;
    sigslot::signal3<std::vector<uint64_t>, std::wstring, uint8_t>& searchResult() override {
        return m_searchResult;
    }
    sigslot::signal0& searchNotice() override { return m_searchNotice; }
    void locateUserNotInChannel(uint64_t uid) override;

    // The bag of a channel or sub-channel (its "dwSid" set), made on first use.
    PropBag& addSubChannel(uint32_t subSid);
    // The client's leave notices, as it raises them, and the receivers connected.
    void deliverWillLeave() { m_willLeave(); }
    void deliverLeaveReady(bool ready) { m_leaveReady(ready); }
    size_t willLeaveReceivers() const { return m_willLeave.connectionCount(); }
    size_t leaveReadyReceivers() const { return m_leaveReady.connectionCount(); }
    // A change of the manager list as the client raises it: one reference on each object
    // per receiver, which each receiver gives back.
    void deliverManagerListChanged(int kind, IPropBagList* list, IUnk* other);
    size_t managerListReceivers() const { return m_managerListChanged.connectionCount(); }

    uint32_t sid = 0;
    uint32_t subSid = 0;
    uint32_t asid = 0;
    QString name;
    int style = 0;
    std::map<uint32_t, comptr<PropBag>> subChannels;
    comptr<PropBag> current;           // the current channel's flags, as side values
    comptr<ChannelUserList> userList;  // null: the query for the user list fails
    comptr<ILumoChannelManager> manager;
    comptr<ILumoChannelMaiXuList> maiXu;     // handed out by query while set
    comptr<ILumoChannelRulerChecker> ruler;  // handed out by query while set
    comptr<PropBagList> managers;            // the current manager list; null: none
    bool leaveByWindowClose = false;

    // Network delay, counts and the template: answers from the fields below; records
    // "refreshPing", "refreshSpeakerRtt(uid)" and "changeTemplate" in `calls`.
    bool hasPingSignal() override { return pingOffered; }
    void refreshPing() override;
    int getPing() override { return ping; }
    void refreshSpeakerRtt(uint64_t uid) override;
    int getSpeakerRtt(uint64_t uid) override;
    sigslot::signal1<uint32_t>& pingSignal() override { return m_ping; }
    sigslot::signal2<uint64_t, uint32_t>& speakerRttSignal() override { return m_speakerRtt; }
    void changeTemplate() override;
    int64_t getOnlineCount64() override { return onlineCount64; }
    uint32_t getUserCount32() override { return userCount32; }
    // The client's delay notices, as it raises them.
    void deliverPing(uint32_t value) { m_ping(value); }
    void deliverSpeakerRtt(uint64_t uid, uint32_t value) { m_speakerRtt(uid, value); }
    bool pingOffered = true;
    int ping = 0;
    std::map<uint64_t, int> rtts;
    int64_t onlineCount64 = 0;
    uint32_t userCount32 = 0;
    // The leave takeover: records "enableLeaveTakeover(flags)", "disableLeaveTakeover"
    // and "continueLeaveChannel({key:value,...})" in `calls`; going on then runs `leaving`
    // (when set) inside the call, as the client's leave would.
    sigslot::signal1<QMap<int, QVariant>>* leaveChannelTakeover() override;
    void enableLeaveTakeover(uint32_t flags) override;
    void disableLeaveTakeover() override;
    void continueLeaveChannel(const QMap<int, QVariant>& joinInfo) override;
    // The client's takeover signal, as it raises it, and the receivers connected.
    void deliverLeaveTakeover(const QMap<int, QVariant>& joinInfo) { m_leaveTakeover(joinInfo); }
    size_t leaveTakeoverReceivers() const { return m_leaveTakeover.connectionCount(); }
    bool takeoverOffered = true;  // false: the signal is null
    std::function<void()> leaving;
    Calls calls;

    // The channel tree's feed. The channel table reads `subChannels` (client/usertable.h
    // makes rows for the change notice); none while `offersChannelTable` is false. The
    // stop question answers `stopAnswer`, the reception question `receptionSids`.
    // Requests of user pages are recorded in `pageRequests`; every read of a
    // sub-channel's bag (getSubChannelInfo) in `subChannelReads`.
    comptr<Data::ITable> getChannelTable() override;
    sigslot::signal2<int, Data::IRowSet*>& channelTableChanged() override {
        return m_channelTableChanged;
    }
    bool stopQuery() override { return stopAnswer; }
    sigslot::signal1<IPropBagWrapper*>& receptionChanged() override { return m_receptionChanged; }
    bool isReceptionChannel(uint32_t sid) override { return receptionSids.count(sid) != 0; }
    sigslot::signal1<uint32_t>& channelLocated() override { return m_channelLocated; }
    void requestUserPages(const std::vector<UserPageRequest>& requests) override {
        pageRequests.record(requests);
    }
    sigslot::signal3<int, const std::vector<UserPageAnswer>&, uint64_t>& userPagesAnswered()
        override {
        return m_userPagesAnswered;
    }
    // The notices as the client raises them.
    void deliverChannelTable(int kind, Data::IRowSet* rows) { m_channelTableChanged(kind, rows); }
    void deliverReception(IPropBagWrapper* bag) { m_receptionChanged(bag); }
    void deliverChannelLocated(uint32_t sid) { m_channelLocated(sid); }
    void deliverUserPages(int kind, const std::vector<UserPageAnswer>& answers, uint64_t uid) {
        m_userPagesAnswered(kind, answers, uid);
    }
    size_t treeFeedReceivers() const {
        return m_channelTableChanged.connectionCount() + m_receptionChanged.connectionCount() +
               m_channelLocated.connectionCount() + m_userPagesAnswered.connectionCount();
    }
    bool offersChannelTable = true;
    bool stopAnswer = false;
    std::set<uint32_t> receptionSids;
    platform::Recorder<std::vector<UserPageRequest>> pageRequests;
    platform::Recorder<uint32_t> subChannelReads;

protected:
    IUnk* queryMore(const char* id) override;

private:
    sigslot::signal2<int, Data::IRowSet*> m_channelTableChanged;
    sigslot::signal1<IPropBagWrapper*> m_receptionChanged;
    sigslot::signal1<uint32_t> m_channelLocated;
    sigslot::signal3<int, const std::vector<UserPageAnswer>&, uint64_t> m_userPagesAnswered;
    sigslot::signal1<uint32_t> m_ping;
    sigslot::signal2<uint64_t, uint32_t> m_speakerRtt;
    sigslot::signal1<bool> m_leaveReady;
    sigslot::signal0 m_willLeave;
    sigslot::signal1<uint32_t> m_subSidChanged;
    sigslot::signal3<uint32_t, uint32_t, int> m_styleChanged;
    sigslot::signal3<int, IPropBagList*, IUnk*> m_channelInfoChanged;
    sigslot::signal2<uint32_t, uint32_t> m_inChannelAlready;
    sigslot::signal3<int, IPropBagList*, IUnk*> m_managerListChanged;
    sigslot::signal0 m_informationChanged;
    sigslot::signal2<uint64_t, int> m_maiXuModeChanged;
    sigslot::signal1<QMap<int, QVariant>> m_leaveTakeover;
    sigslot::signal2<const std::wstring&, uint64_t> m_imageUrl;
    sigslot::signal3<std::vector<uint64_t>, std::wstring, uint8_t> m_searchResult;
    sigslot::signal0 m_searchNotice;
};

class TemplateInfo final : public Object<ILumoTemplateInfo> {
public:
    void getTemplateName(uint32_t templateId, std::wstring& name) override;
    std::map<uint32_t, std::wstring> names;
};

class ChannelLogic final : public Object<ILumoChannelLogic> {
public:
    QMap<int, QVariant> getJoinInfo() override { return joinInfo; }
    QMap<int, QVariant> joinInfo;
};

// A quick-reply frame of the channel window: records "showAt(x,y)" and "show(0)"; tests
// raise its signals by calling them: `frame->replySelected()(text)`.
class QuickReplyFrame final : public Object<ILumoQuickReplyFrame> {
public:
    sigslot::signal1<QString>& replySelected() override { return m_reply; }
    sigslot::signal1<bool>& ctrlEnterSendChanged() override { return m_ctrlEnter; }
    sigslot::signal1<bool>& enterSendChanged() override { return m_enter; }
    void showAt(const QPoint& screenPos) override;
    void show(int reserved) override;
    size_t replyReceivers() const { return m_reply.connectionCount(); }
    Calls calls;

private:
    sigslot::signal1<QString> m_reply;
    sigslot::signal1<bool> m_ctrlEnter;
    sigslot::signal1<bool> m_enter;
};

// The channel window's user search widget; tests pick a user with pick(uid).
class SearchWidget final : public QWidget {
    Q_OBJECT
public:
    void pick(UID_T uid) { emit selectUser(uid); }
    int connections() const { return receivers(SIGNAL(selectUser(UID_T))); }

signals:
    void selectUser(UID_T uid);
};

// The share window (sub-window kind 7): counts the client's "requestQRPara" calls.
class ShareWindow final : public GexFrameWindow {
    Q_OBJECT
public:
    Q_INVOKABLE void requestQRPara() { ++qrParaRequests; }
    int qrParaRequests = 0;
};

// A context-menu entry of the channel window beyond `menuActions`: an action with these
// flags (object name and text apart), a separator, a widget action whose default widget
// has the object name `widgetName`, or (with `subMenu`) an action that opens a sub-menu.
struct MenuEntry {
    QString name;  // empty: the action has no object name
    QString text;
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool separator = false;
    QString widgetName;
    std::vector<MenuEntry> subMenu;
};

// Records "request(code,[args])", a colour's address shown as "colour"; writes the
// colour of `nickColours` for a nick-colour request about a (purpose, uid) found there,
// else leaves it. Context
// menus hold one action per name of `menuActions`, in order; records
// "menu(name,key=value,...)" per menu made and "triggered(action)" per action triggered
// (while the menu lives).
class ChannelWindow final : public Object<ILumoChannelWindow> {
public:
    GexFrameWindow* getChannelFrameWindow() override { return frame; }
    GexMenu* createContextMenu(const QString& name, const QVariantMap& info) override;
    void request(int code, const QVariantList& args) override;
    // Records "createSubWindow(kind,key=value,...)" and "showSettingsPage(kind,...)". A
    // sub-window of a kind in `subWindowKinds` is a new frame of `subWindowSize`, kept in
    // `subWindows` and deleted with this object unless deleted before; a kind in
    // `keptSubWindows` answers that window (not owned) instead.
    GexFrameWindow* createSubWindow(int kind, const QVariantMap& params) override;
    void showSettingsPage(int kind, const QVariantMap& params) override;
    ~ChannelWindow() override;
    std::set<int> subWindowKinds = {0, 1, 3};
    QSize subWindowSize = QSize(300, 200);
    QList<QPointer<GexFrameWindow>> subWindows;
    std::map<int, QPointer<GexFrameWindow>> keptSubWindows;  // not owned
    GexFrameWindow* frame = nullptr;                         // not owned
    std::map<std::pair<int, uint64_t>, uint32_t> nickColours;
    QStringList menuActions;
    Calls calls;

    // The frames and dialogs plug-ins open. Menus hold the `menuEntries` after the
    // `menuActions` ("triggered(text)" for an action without a name); the search widget
    // is made on first use while `offersSearchWidget` and deleted with this object; the
    // quick-reply frames are made while `makesQuickReplyFrames` and kept in order; kind 7
    // of createSubWindow is a ShareWindow. Records "createChatQuickReplyFrame(0)",
    // "createPrivateChatQuickReplyFrame(0)", "showDialog(kind,key=value,...)" (the maps
    // also kept in `dialogs`) and "validate(kind,...;...)", answered `validateAnswer`.
    QWidget* searchWidget() override;
    comptr<ILumoQuickReplyFrame> createChatQuickReplyFrame(int reserved) override;
    comptr<ILumoQuickReplyFrame> createPrivateChatQuickReplyFrame(int reserved) override;
    void showDialog(int kind, const QVariantMap& params) override;
    bool showValidateDialog(int kind, const QVariantMap& params, const QVariantMap& extra) override;
    std::vector<MenuEntry> menuEntries;
    bool offersSearchWidget = true;
    QPointer<SearchWidget> search;
    bool makesQuickReplyFrames = true;
    std::vector<comptr<QuickReplyFrame>> chatFrames;
    std::vector<comptr<QuickReplyFrame>> privateFrames;
    std::vector<std::pair<int, QVariantMap>> dialogs;
    bool validateAnswer = true;
};

// Records the properties set, in order.
class ChannelTemplate final : public Object<IChannelTemplate> {
public:
    void setTemplateProperty(const char* name, const QVariant& value) override {
        properties.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, QVariant>> properties;
};

// Hands out the channel's user list by query while `userList` is set. Answers a question
// (by its slot) from `subjectAnswers` for the subject set last, else from `answers`, else
// false; slot 81 from `answers`; the questions without a slot from `namedAnswers`.
// Records "subject(channel,uid)", "ask(slot)", "ask(name)", "limit(userCurSid,topSid)",
// "prepare({1,53})" (whose request text is "check:1,53") and
// "asyncCheck(subSid,uid,request)".
class ChannelRulerChecker final : public Object<ILumoChannelRulerChecker> {
public:
    void setSubject(uint32_t channelId, uint64_t uid) override;
    bool canPushToMultiMai() override { return ask(10); }
    bool canKickFromMultiMai() override { return ask(11); }
    bool canDropUser() override { return ask(26); }
    bool canDragUser() override { return ask(27); }
    bool canDrag() override { return ask(29); }
    bool canDrop() override { return ask(30); }
    bool isLimitSeeAndAddFriend(uint32_t userCurSid, uint32_t topSid) override;
    std::string prepareCheck(const std::set<uint32_t>& items) override;
    void asyncCheck(uint32_t subSid, uint64_t uid, uintptr_t cookie,
                    const std::string& request) override;
    sigslot::signal1<uintptr_t>* checkResult() override {
        return offersCheckResult ? &m_checkResult : nullptr;
    }
    bool canEditChannelMessage() override { return askNamed("canEditChannelMessage"); }
    bool canShowAsManager() override { return askNamed("canShowAsManager"); }
    bool canDisableQueue() override { return askNamed("canDisableQueue"); }
    bool canAllowQueue() override { return askNamed("canAllowQueue"); }
    bool canMuteQueue() override { return askNamed("canMuteQueue"); }
    bool canUnmuteQueue() override { return askNamed("canUnmuteQueue"); }
    bool canJoinQueue() override { return askNamed("canJoinQueue"); }

    // Answers the checks asked so far, in order, through checkResult (which must be
    // offered), and forgets them.
    void deliverCheckResults();
    size_t checkResultReceivers() const { return m_checkResult.connectionCount(); }
    // The template question: records "setCurrent(subSid)", and answers "mayChangeTemplate"
    // from `namedAnswers`.
    void setCurrentChannel(uint32_t subSid) override;
    bool mayChangeTemplate() override { return askNamed("mayChangeTemplate"); }
    bool canVoice() override { return askNamed("canVoice"); }
    bool canFreeAudio() override { return askNamed("canFreeAudio"); }
    // Offered while `offersFreeAudioSignal`; tests raise it with deliverFreeAudio.
    sigslot::signal1<bool>* freeAudioEnableChanged() override {
        return offersFreeAudioSignal ? &m_freeAudio : nullptr;
    }
    void deliverFreeAudio(bool enable) { m_freeAudio(enable); }
    bool offersFreeAudioSignal = true;
    // The bulletin's edit right: records "select(subSid,0,0)" and answers
    // "canEditBulletin" from `namedAnswers`. While `answersChannelInfo`, the checker hands
    // out the channel service's channel information by query.
    void selectChannel(uint32_t subSid, uint32_t reserved1, uint32_t reserved2) override;
    bool canEditBulletin() override { return askNamed("canEditBulletin"); }
    bool answersChannelInfo = true;

    comptr<ChannelUserList> userList;
    std::map<int, bool> answers;
    std::map<std::tuple<int, uint32_t, uint64_t>, bool> subjectAnswers;  // (slot, channel, uid)
    // Answers of the questions without a known slot, by name; false when absent.
    std::map<std::string, bool> namedAnswers;
    // Whether the checker offers checkResult; without it callers read answers at once.
    bool offersCheckResult = false;
    std::vector<uintptr_t> pendingChecks;  // the cookies of checks not answered yet
    Calls calls;

protected:
    IUnk* queryMore(const char* id) override;

private:
    bool ask(int slot);
    bool askNamed(const char* question);
    sigslot::signal1<uintptr_t> m_checkResult;
    uint32_t m_channelId = 0;
    uint64_t m_uid = 0;
    sigslot::signal1<bool> m_freeAudio;
};

// Hands out the bags of the channels it knows, by channel id. Records
// "bag(sid,subSid,scope)", "changeUserRole(uid,role,sid)", "makeUserAs(uid,role)",
// "setChannelStyle(sid,style)", "createSubChannel(pid,key=value,...)" with the bag's texts
// in order (or "createSubChannel(pid,null)"), and "destroySubChannel(subSid)".
class ChannelManager final : public Object<ILumoChannelManager> {
public:
    void getChannelBag(comptr<IPropBagWrapper>& out, const ChannelBagKey& key) override;
    void changeUserRole(uint64_t uid, uint32_t role, uint32_t sid) override;
    void makeUserAs(uint64_t uid, uint32_t role) override;
    void setChannelStyle(uint32_t sid, int style) override;
    void createSubChannel(uint32_t parentId, IPropBagWriter* bag) override;
    void destroySubChannel(uint32_t subSid) override;
    // Record "applySettings(id,key=value,...)" (as createSubChannel), "keyboardSwitch(sid,0|1)"
    // and "keyboardMode(sid,mode)".
    void applySettings(uint32_t channelId, IPropBagWriter* bag) override;
    void setKeyboardSwitch(uint32_t sid, bool on) override;
    void setKeyboardMode(uint32_t sid, int mode) override;
    // Records "setBulletin(subSid,text)". While `answersChannelInfo`, the manager hands out
    // the channel service's channel information by query.
    void setBulletin(uint32_t subSid, const std::wstring& text) override;
    bool answersChannelInfo = true;
    // The channel's bag, made on first use.
    PropBag& addChannel(uint32_t sid);
    std::map<uint32_t, comptr<PropBag>> channels;
    Calls calls;

protected:
    IUnk* queryMore(const char* id) override;
};

// Records "appendEchoMessage(kind,text)" for an echo line and "method(n args)" for other
// calls; answers `answer`.
class ChannelMessageList final : public Object<ILumoChannelMessageList> {
public:
    QVariant callByName(const char* method, const QVariantList& args) override;
    QVariant answer = true;
    Calls calls;
};

class ChannelVoiceInfo final : public Object<ILumoChannelVoiceInfo> {
public:
    void setUserVoiceIgnored(uint64_t uid, bool ignored) override;
    QList<uint64_t> speakingUsers() override { return speaking; }
    bool isUserSpeaking(uint64_t uid) override { return speaking.contains(uid); }
    sigslot::signal1<QList<uint64_t>>& speakingUsersChanged() override { return m_speakingChanged; }
    // Tests raise these by calling them: `voice->selfStartTalking()()`.
    sigslot::signal1<quint64>& userStopTalking() override { return m_userStopTalking; }
    sigslot::signal0& selfStartTalking() override { return m_selfStartTalking; }
    sigslot::signal0& selfStopTalking() override { return m_selfStopTalking; }
    // Tests raise the level notices by calling them: `voice->userVoiceLevel()(uid, 40)`.
    sigslot::signal2<int, int>& selfVoiceLevel() override { return m_selfLevel; }
    sigslot::signal2<int, int>& selfVoiceLevelEx() override { return m_selfLevelEx; }
    sigslot::signal2<uint64_t, int>& userVoiceLevel() override { return m_userLevel; }
    // Who speaks changes to `uids`, as the client tells it.
    void deliverSpeaking(const QList<uint64_t>& uids);
    size_t speakingReceivers() const { return m_speakingChanged.connectionCount(); }

    // Records "showSpokenUsersView" in `calls`.
    void showSpokenUsersView() override;
    // "setUserVoiceIgnored(uid, 0|1)", in order.
    std::vector<std::string> calls;
    QList<uint64_t> speaking;

private:
    sigslot::signal1<QList<uint64_t>> m_speakingChanged;
    sigslot::signal1<quint64> m_userStopTalking;
    sigslot::signal0 m_selfStartTalking;
    sigslot::signal0 m_selfStopTalking;
    sigslot::signal2<int, int> m_selfLevel;
    sigslot::signal2<int, int> m_selfLevelEx;
    sigslot::signal2<uint64_t, int> m_userLevel;
};

// The audio values are the interface's members: tests set them (`audio->speakerOn.set(0)`)
// and raise the notice (`audio->audioNotice(2, 1, text, params)`) as the client does.
class ChannelAudioLogic final : public Object<IChannelAudioLogic> {
public:
    ChannelAudioSetting audioSetting() override { return setting; }
    ChannelAudioSetting setting;
};

// ---- Channel audio ------------------------------------------------------------------

// Records "startAccompany", "stopAccompany", "notifyUserLimited" and
// "checkAudioPermission"; tests raise the two signals by calling them.
class ChannelAudio final : public Object<ILumoChannelAudio> {
public:
    void startAccompany() override { calls.record(QStringLiteral("startAccompany")); }
    void stopAccompany() override { calls.record(QStringLiteral("stopAccompany")); }
    void notifyUserLimited() override { calls.record(QStringLiteral("notifyUserLimited")); }
    void checkAudioPermission() override { calls.record(QStringLiteral("checkAudioPermission")); }
    sigslot::signal4<bool, uint32_t, UID_T, std::set<UID_T>>& speakableUsersChanged() override {
        return m_speakable;
    }
    sigslot::signal1<quint64>& audioPermissionResult() override { return m_permission; }
    bool audioModeFlag() override { return modeFlag; }
    bool modeFlag = true;
    Calls calls;

private:
    sigslot::signal4<bool, uint32_t, UID_T, std::set<UID_T>> m_speakable;
    sigslot::signal1<quint64> m_permission;
};

// The audio logic, the audio side and the channel window on the channel service (the
// channel window replaces one put there before). Install a client first.
struct AudioServices {
    comptr<ChannelAudioLogic> logic;
    comptr<ChannelAudio> audio;
    comptr<ChannelWindow> channelWindow;
};
AudioServices installAudioServices();

// ---- The component store ------------------------------------------------------------

// Tests raise its signals: `task->install_status("tpl", 2, 4, 4)`.
class ComStoreTask final : public Object<ILumoComStoreTask> {
    Q_OBJECT
signals:
    void install_status(const QString& name, int step, int total, int current);
    void install_complete(const QString& name, int code, const QString& instPath);
};

class TemplateSupport final : public Object<ILumoTemplateSupport> {
    Q_OBJECT
public:
    // Emits componentLoading; returns the receivers connected at that moment.
    int load(const QString& name, quint32 id, ILumoTemplateSupport::Stage stage,
             ILumoComStoreTaskPtr task);
    // Emits templateDependsLoad; returns the receivers connected at that moment.
    int dependsLoad(const QString& name, quint32 id, int curr, int total,
                    ILumoTemplateSupport::Stage stage);

signals:
    void componentLoading(QString name, quint32 id, ILumoTemplateSupport::Stage stage,
                          ILumoComStoreTaskPtr task);
    void templateDependsLoad(QString name, quint32 id, int curr, int total,
                             ILumoTemplateSupport::Stage stage);
};

// Answers ILumoTemplateSupport by query while `templates` is set.
class ComStore final : public Object<IKZComStore> {
public:
    ComStore();
    uint32_t getComponentVersion(uint32_t componentId) override;
    std::wstring getInstalledComponentPath(const char* componentName) override;
    void getComponentDataPath(const std::string& componentName, std::wstring& path) override;

    std::map<uint32_t, uint32_t> versions;
    std::map<std::string, std::wstring> paths;
    std::map<std::string, std::wstring> dataPaths;  // by narrow name
    comptr<TemplateSupport> templates;

protected:
    IUnk* queryMore(const char* id) override;
};

class ComponentMiscInfo final : public Object<IKZComponentMiscInfo> {
public:
    std::wstring componentPath() override { return path; }
    std::wstring componentDir() override { return dir; }
    uint32_t versionNumber() override { return version; }
    std::wstring path;
    std::wstring dir;
    uint32_t version = 0;
};

// ---- The operation connection -------------------------------------------------------

class OpConnection final : public Object<IKZOpConnection> {
public:
    bool isFeatureSupported(int feature) override;
    std::wstring buildCommandLine(int kind, const wchar_t* executable, const wchar_t* path,
                                  int mode, int flags) override;
    void close() override { ++closes; }

    bool supported = true;             // the answer for feature 6
    std::wstring baseCommandLine;      // what buildCommandLine answers
    std::vector<std::wstring> builds;  // "kind,executable,path,mode,flags" per call
    int closes = 0;
};

// coCreateComInstance("com.lumo.opconnection") answers `connection` (shared, a reference
// added per creation); null removes the component.
void installOpConnection(OpConnection* connection);

// ---- The root object's page services -----------------------------------------------

class SdkVersion final : public Object<IKZSdkVersion> {
public:
    uint32_t sdkMajor() override { return numbers[0]; }
    uint32_t sdkMinor() override { return numbers[1]; }
    uint32_t sdkBuild() override { return numbers[2]; }
    uint32_t numbers[3] = {0, 0, 0};
};

// A back-end connection. Connection ids count from `nextConnection`; with `echo` set,
// every message sent comes back as data on the connection opened last.
class ServiceConnection final : public Object<ILumoServiceConnectionEx> {
public:
    void send(uint32_t connection, const std::string& bytes) override;
    uint32_t open(uint32_t flag) override;
    void close(uint32_t connId) override;
    bool isReady() override;
    sigslot::signal0& readySignal() override { return m_ready; }
    sigslot::signal1<int>& closedSignal() override { return m_closed; }
    sigslot::signal2<uint32_t, const std::string&>& dataSignal() override { return m_data; }
    void setId(uint32_t serviceId) override;
    uint32_t id() override;
    sigslot::signal2<uint32_t, uint32_t>& stateSignal() override { return m_state; }
    bool joinGroup(uint32_t high, uint64_t low) override;
    bool leaveGroup(uint32_t high, uint64_t low) override;
    void setDefaultSendOption(uint32_t option) override;
    void sendWithOption(uint32_t connection, const std::string& bytes, uint32_t option) override;
    void send2(uint32_t sid, uint32_t subSid, const std::string& bytes) override;
    void subscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) override;
    void unsubscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) override;

    // The client's signals, as the client raises them.
    void deliverReady() { m_ready(); }
    void deliverClosed(int reason) { m_closed(reason); }
    void deliverData(uint32_t connId, const std::string& bytes) { m_data(connId, bytes); }
    void deliverState(uint32_t connId, uint32_t state) { m_state(connId, state); }
    // Receivers connected to the data signal.
    size_t dataReceivers() const { return m_data.connectionCount(); }
    // The id open answered last (0 before the first open).
    uint32_t lastOpened() const { return m_lastOpened; }

    bool ready = true;
    uint32_t serviceId = 0;
    uint32_t nextConnection = 1;
    bool echo = false;
    bool groupAnswer = true;  // what joinGroup and leaveGroup answer
    Calls calls;
    // The bytes of every send, as they were given.
    platform::Recorder<std::string> sentBytes;

private:
    sigslot::signal0 m_ready;
    sigslot::signal1<int> m_closed;
    sigslot::signal2<uint32_t, const std::string&> m_data;
    sigslot::signal2<uint32_t, uint32_t> m_state;
    uint32_t m_lastOpened = 0;
};

// Login tickets: requests are recorded ("request(4294967294)", "request(1,ctx)"); with
// `answerInside` set, each request is answered with that ticket before it returns.
class ZabTicket final : public Object<ILumoZABTicket> {
public:
    void requestTicket(uintptr_t requester) override;
    sigslot::signal2<uintptr_t, const std::wstring&>& ticketArrived() override { return m_arrived; }
    void requestTicketWithContext(uintptr_t requester, const char* context) override;

    // A ticket for the requester, on the signal every component shares.
    void deliver(uintptr_t requester, const std::wstring& ticket) { m_arrived(requester, ticket); }
    size_t receivers() const { return m_arrived.connectionCount(); }

    bool answersInside = false;
    std::wstring answerInside;
    Calls calls;

private:
    sigslot::signal2<uintptr_t, const std::wstring&> m_arrived;
};

// The add-ons' ticket actions.
class Ticket final : public Object<ILumoTicket> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    void fireAction(int scene, int actionType, const QString& data) {
        emit ticketAction(scene, actionType, data);
    }

signals:
    void ticketAction(int scene, int actionType, const QString& data);
};

// Records "handle(alias,data)" and "addRouted(alias)".
class TicketSimulator final : public Object<ILumoTicketSimulator> {
public:
    void handleTicket(const QString& alias, const QString& data) override;
    void addRoutedTicket(const QString& alias) override;
    Calls calls;
};

// Records "register(service)" and "isReady(service)"; a provider is ready while `ready`.
class CustomDataProvider final : public Object<ILumoCustomDataProviderNotify> {
public:
    void registerProvider(const char* service) override;
    bool isProviderReady(const char* service) override;
    bool ready = true;
    Calls calls;
};

// Records "metrics(scode,uri,time,code)".
class MetricsReport final : public Object<ILumoMetricsReport> {
public:
    void metricsReport(uint32_t scode, const char* uri, uint32_t timeConsumption,
                       const char* code) override;
    Calls calls;
};

// Records "click(bigT)", "realTime(id,buffer,length,act,code)", "realTimeEx(...)",
// "report(type,data,length,persist)" and "reportEncrypt(...)"; the buffers are read for
// exactly the length given.
class DataReport final : public Object<ILumoDataReport> {
public:
    void clickReport(const char* bigT) override;
    void httpRealTimeReport(uint32_t businessId, const char* buffer, uint32_t length,
                            const wchar_t* actType, uint32_t bufferCode) override;
    void httpRealTimeReportEx(uint32_t modeId, const char* buffer, uint32_t length,
                              const wchar_t* actType, uint32_t bufferCode) override;
    void report(const char* type, const char* data, uint32_t length, bool persist) override;
    void reportEncrypt(const char* type, const char* data, uint32_t length, bool persist) override;
    Calls calls;

private:
    void recordRealTime(const char* name, uint32_t id, const char* buffer, uint32_t length,
                        const wchar_t* actType, uint32_t bufferCode);
    void recordTypedData(const char* name, const char* type, const char* data, uint32_t length,
                         bool persist);
};

class SharedConfig final : public Object<ILumoSharedConfig> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    bool isReady() override { return ready; }
    QMap<QString, SharedContent> getData() override { return contents; }
    // Becomes ready with `config` and tells the receivers.
    void makeReady(const QMap<QString, SharedContent>& config);

    bool ready = false;
    QMap<QString, SharedContent> contents;

signals:
    void configReadyNotify(const QMap<QString, SharedContent>& config);
};

// Records "open(url,flag)".
class LinkHandler final : public Object<ILumoLinkHandler> {
public:
    void openLink(const QString& url, bool flag) override;
    Calls calls;
};

// The main frame's Tarrow connection, which the bus helper's late-bound call
// ("MainframeService", "ILogin", "getTarrowConn") hands out as a QObject: records
// "send(uri,msg)", "watchUri(uri)", "revokeUri(uri)" and "revokeAllUri".
class TarrowConnection final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void send(quint32 uri, const QByteArray& msg);
    Q_INVOKABLE void watchUri(quint32 uri);
    Q_INVOKABLE void revokeUri(quint32 uri);
    Q_INVOKABLE void revokeAllUri();
    Calls calls;

signals:
    void dataArrived(quint32 uri, const QByteArray& data);
};

// The services behind the root object's page services, each on its usual service (the
// two connections on "com.lumo.commonserviceconnection" and "com.lumo.serviceconnection",
// the SDK version on the component root). Install a client first.
struct PageServices {
    comptr<ServiceConnection> commonConnection;
    comptr<ServiceConnection> innerConnection;
    comptr<ZabTicket> zabTicket;
    comptr<Ticket> ticket;
    comptr<TicketSimulator> simulator;
    comptr<CustomDataProvider> dataProvider;
    comptr<MetricsReport> metrics;
    comptr<DataReport> dataReport;
    comptr<SharedConfig> sharedConfig;
    comptr<LinkHandler> linkHandler;
    comptr<SdkVersion> sdkVersion;
};
PageServices installPageServices();

// ---- The utility object's services --------------------------------------------------

// Records "show(uid,flags)".
class UserInfoFrames final : public Object<ILumoUserInfoFrameManagerEx> {
public:
    void showUserInfoFrame(uint64_t uid, int flags) override;
    Calls calls;
};

// Answers the level of `levels` for points found there, else the client's usual rule
// (floor((sqrt(16p + 1) - 1) / 2 + 1), never 0).
class LevelUtility final : public Object<ILumoUtility> {
public:
    uint32_t levelFromPoints(uint32_t points) override;
    std::map<uint32_t, uint32_t> levels;
};

// Records "sendReportRequest".
class AntiReport final : public Object<IKzInnerAntiCom2> {
public:
    void sendReportRequest() override;
    Calls calls;
};

class PrettyNumInfo final : public Object<ILumoPrettyNumInfo> {
public:
    const wchar_t* text(const std::wstring& key) override;
    std::map<std::wstring, std::wstring> texts;
};

// Pretty-number texts by number and key (kind 6 only), and info objects by number;
// records "text(kind,number,key)" and "info(number)".
class VipMisc final : public Object<ILumoVipMisc> {
public:
    void getPrettyNumText(std::wstring& out, int kind, uint32_t number,
                          const std::wstring& key) override;
    void getPrettyNumInfo(comptr<ILumoPrettyNumInfo>& out, uint32_t number) override;
    // Records "vipInfo(uid,kind)"; tests raise the two notices by calling them:
    // `vip->vipInfoResult()(uid, true)`.
    void queryVipInfo(uint64_t uid, int kind) override;
    sigslot::signal2<uint64_t, bool>& vipInfoResult() override { return m_vipResult; }
    sigslot::signal1<int>& offlinePointsChanged() override { return m_offlinePoints; }

    std::map<uint32_t, std::map<std::wstring, std::wstring>> texts;
    std::map<uint32_t, comptr<PrettyNumInfo>> infos;
    Calls calls;

private:
    sigslot::signal2<uint64_t, bool> m_vipResult;
    sigslot::signal1<int> m_offlinePoints;
};

// Records "check(url)"; ratings come only when a test gives them.
class UrlChecker final : public Object<ILumoCheckUrlStatus> {
public:
    void checkUrl(const std::wstring& url) override;
    sigslot::signal2<const QString&, int>& urlChecked() override { return m_checked; }

    void rate(const QString& url, int status) { m_checked(url, status); }
    size_t receivers() const { return m_checked.connectionCount(); }
    Calls calls;

private:
    sigslot::signal2<const QString&, int> m_checked;
};

// Records "query({uid,...},all,{prop,...},context)"; replies come only when a test gives
// them.
class UserInfoQuery final : public Object<ILumoImQueryUserInfo> {
public:
    void queryUsersInfo(const std::vector<uint64_t>& uids, bool all,
                        const std::vector<std::string>& properties,
                        const std::string& context) override;
    sigslot::signal3<uint32_t, const std::string&, const std::string&>& userInfoReplied() override {
        return m_replied;
    }

    void reply(uint32_t result, const std::string& json, const std::string& context) {
        m_replied(result, json, context);
    }
    size_t receivers() const { return m_replied.connectionCount(); }
    sigslot::signal1<uint64_t>& customHeadImageDownloaded() override { return m_customHead; }
    sigslot::signal1<uint64_t>& dynamicHeadImageDownloaded() override { return m_dynamicHead; }
    // The client's head-picture notices.
    void customHeadArrived(uint64_t uid) { m_customHead(uid); }
    void dynamicHeadArrived(uint64_t uid) { m_dynamicHead(uid); }
    size_t headReceivers() const {
        return m_customHead.connectionCount() + m_dynamicHead.connectionCount();
    }
    // The context of the last query; empty before one.
    std::string lastContext;
    Calls calls;

private:
    sigslot::signal3<uint32_t, const std::string&, const std::string&> m_replied;
    sigslot::signal1<uint64_t> m_customHead;
    sigslot::signal1<uint64_t> m_dynamicHead;
};

// Masks each of `words` in the text with as many "*"; records "filter(purpose,kind,text)".
class KeywordFilter final : public Object<ILumoChannelKeywordFilter> {
public:
    void filter(const std::wstring& purpose, const KeywordText& in, KeywordText& out) override;
    std::vector<std::wstring> words;
    Calls calls;
};

// Faces by key and picture bytes by file name.
class VipFace final : public Object<ILumoVipFace> {
public:
    void getFaceRecord(VipFaceRecord& out, const std::wstring& key) override;
    void getFaceFileData(std::string& out, const std::wstring& file) override;
    std::map<std::wstring, VipFaceRecord> faces;
    std::map<std::wstring, std::string> files;
};

// Emoticon bytes by key.
class GameSmilies final : public Object<ILumoGameSmilies> {
public:
    void getSmileyFileData(std::string& out, const std::wstring& key) override;
    std::map<std::wstring, std::string> files;
};

// The services that the utility object asks, each on its usual service; the channel
// manager (the client's own when it has one) is handed out by the client's channel
// information.
struct Client;
struct UtilityServices {
    comptr<UserInfoFrames> userInfoFrames;
    comptr<LevelUtility> levels;
    comptr<AntiReport> antiReport;
    comptr<VipMisc> vipMisc;
    comptr<UrlChecker> urlChecker;
    comptr<UserInfoQuery> userInfoQuery;
    comptr<ChannelManager> channelManager;
    comptr<KeywordFilter> keywordFilter;
    comptr<VipFace> vipFace;
    comptr<GameSmilies> gameSmilies;
};
UtilityServices installUtilityServices(const Client& client);

// ---- Back-end services --------------------------------------------------------------

// The back-end services behind "com.lumo.serviceconnection" as the friend module talks to
// them: every lookup of the connection interface there makes a connection of its own (a
// shared one would keep only the last app id set on it), and each connection serves the
// app id set on it. Tests and the demonstration play a service by its app id.
class BackEnds {
public:
    // The process's back-ends; the client's reset clears them.
    static BackEnds& instance();

    // Forgets the connections and the sink, and restores the settings.
    void clear();

    // What the connections made from now on answer: isReady, and open (0: no handle).
    bool ready = true;
    uint32_t openAnswer = 1;

    // Every connection made, in order; the last one serving `appId`, or null.
    std::vector<comptr<ServiceConnection>> connections() const;
    comptr<ServiceConnection> connection(uint32_t appId) const;
    // The bytes sent to `appId` (over all its connections), in order.
    std::vector<std::string> sent(uint32_t appId) const;
    // The client's data notice, or its ready notice, on the last connection of `appId`;
    // false when it has none.
    bool deliver(uint32_t appId, const std::string& bytes);
    bool deliverReady(uint32_t appId);
    // Sees every send as it happens, with the app id of its connection.
    void setSendSink(std::function<void(uint32_t appId, const std::string& bytes)> sink);

private:
    BackEnds() = default;
    comptr<ServiceConnection> make();

    mutable std::recursive_mutex m_mutex;
    std::vector<comptr<ServiceConnection>> m_connections;
    std::function<void(uint32_t, const std::string&)> m_sink;

    friend BackEnds& installBackEnds();
};
// Puts the connection maker on "com.lumo.serviceconnection" (it answers before an
// interface put there) and gives the back-ends. Install a client first.
BackEnds& installBackEnds();

// ---- Pictures -----------------------------------------------------------------------

// Records "saveAs(fromPath,parent,text,name)", the parent shown as "parent" or "null";
// `parents` keeps each call's parent.
class ImageSaver final : public Object<ILumoUtilityEx> {
public:
    void saveImageAs(const QString& fromPath, QWidget* parent, const QString& text,
                     const QString& name) override;
    std::vector<const QWidget*> parents;  // compare them, never follow them
    Calls calls;
};

// The capture tool: records "connect(signal,method,type)", "disconnect(signal,method)",
// "start" and "capturedFile"; answers `file` as the last capture's file. Tests end a
// capture with succeed(), fail() or cancel().
class ScreenCapture final : public Object<ILumoScreenCapture> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    bool disconnectSignal(const char* signal, QObject* receiver, const char* method) override;
    void startCapture() override;
    void capturedFile(QString& path) override;

    void succeed() { emit screenCaptureSuccess(); }
    void fail() { emit screenCaptureFailed(); }
    void cancel() { emit screenCaptureCancel(); }
    // The connections of the signal (as SIGNAL() gives it) now.
    int connections(const char* signal) const { return receivers(signal); }

    QString file;
    Calls calls;

signals:
    void screenCaptureSuccess();
    void screenCaptureFailed();
    void screenCaptureCancel();
};

// Records "fromFile(path)" and "fromBytes(bytes)" (bytes as UTF-8); answers the codes and
// the address and file set here.
class ChatImages final : public Object<ILumoChannelUserChatImage> {
public:
    int imageFromFile(const std::wstring& path, std::wstring& url, std::wstring& file) override;
    int imageFromBytes(const std::string& bytes, std::wstring& url, std::wstring& file) override;
    int fileResult = 0;
    int bytesResult = 0;
    std::wstring url = L"https://img.lumo.example/chat/1.png";
    std::wstring file = L"/lumo/cache/chat/1.png";
    std::string lastBytes;
    Calls calls;
};

// The save dialog and the capture tool on the common service, the chat's pictures on the
// channel service.
struct ImageServices {
    comptr<ImageSaver> saver;
    comptr<ScreenCapture> capture;
    comptr<ChatImages> chatImages;
};
ImageServices installImageServices();
// ---- What pages are shown of users ---------------------------------------------------

// The services behind the channel's user objects and display functions, each on its
// usual service: the official-account check, the own user's bag and the user-information
// query on the common service; the audio settings and the channel window on the channel
// service. Install a client first.
struct UserServices {
    comptr<CheckOfficialUser> official;
    comptr<PropBag> myInfo;
    comptr<UserInfoQuery> userInfoQuery;
    comptr<ChannelAudioLogic> audio;
    comptr<ChannelWindow> channelWindow;
};
UserServices installUserServices();
// ---- The utility object's links and client commands --------------------------------

// Records "open(encodedUrl,kind,flags)".
class UrlHelper final : public Object<ILumoUrlhelper> {
public:
    void openWebPage(const std::wstring& encodedUrl, int kind, int flags) override;
    Calls calls;
};

// Records "extraInfo(value)" for every emission of its link notice, whoever emits it.
// The chat's operations record "sendPublicMessage(message,addInfo,{key=value(type),...})",
// "lastSendError", "paste(imageCount)", "cacheMessages", "handleLink(key,value)" and
// "sendImageUrl(url)", and answer from the fields below; tests raise the chat's signals
// by calling them: `logic->publicMessageSignal()(record)`.
class ChannelMessageLogic final : public Object<ILumoChannelMessageLogic> {
public:
    ChannelMessageLogic();
    sigslot::signal1<const QString&>& extraInfoSignal() override { return m_extraInfo; }
    Calls calls;

    bool sendPublicMessage(const QString& message, const QString& addInfo,
                           const QVariantMap& param) override;
    void getLastSendError(LumoSendResult& result) override;
    void paste(int imageCount, QString& text, QList<int>& errors, QStringList& imageUrls) override;
    void getCacheMessages(QList<LumoMessageData>& messages) override;
    void handleLink(const QString& linkKey, const QString& linkValue) override;
    void sendImageUrl(const QString& url) override;
    sigslot::signal1<const LumoSendResult&>& sendResultSignal() override { return m_sendResult; }
    sigslot::signal1<const LumoMessageData&>& publicMessageSignal() override { return m_public; }
    sigslot::signal1<const LumoMessageData&>& privateMessageSignal() override { return m_private; }
    sigslot::signal1<const LumoMessageData&>& publicMessageAppendedSignal() override {
        return m_publicAppended;
    }
    sigslot::signal1<const LumoMessageData&>& privateMessageAppendedSignal() override {
        return m_privateAppended;
    }
    sigslot::signal1<const LumoMessageData&>& otherMessageSignal() override { return m_other; }
    sigslot::signal3<const QString&, const QString&, const QString&>& safetyNoticeSignal()
        override {
        return m_safetyNotice;
    }
    // The receivers of the public message signal now.
    size_t publicReceivers() const { return m_public.connectionCount(); }

    bool sendAnswer = true;    // what sendPublicMessage answers
    LumoSendResult lastError;  // what getLastSendError hands out
    QString pasteText;         // what paste hands out
    QList<int> pasteErrors;
    QStringList pasteImageUrls;
    QList<LumoMessageData> cachedMessages;

private:
    struct Listener : sigslot::has_slots {
        explicit Listener(Calls& calls) : calls(calls) {}
        void onExtraInfo(const QString& value);
        Calls& calls;
    };
    // Declared first, so that the signal goes before it and ends its connection.
    Listener m_listener;
    sigslot::signal1<const QString&> m_extraInfo;
    sigslot::signal1<const LumoSendResult&> m_sendResult;
    sigslot::signal1<const LumoMessageData&> m_public;
    sigslot::signal1<const LumoMessageData&> m_private;
    sigslot::signal1<const LumoMessageData&> m_publicAppended;
    sigslot::signal1<const LumoMessageData&> m_privateAppended;
    sigslot::signal1<const LumoMessageData&> m_other;
    sigslot::signal3<const QString&, const QString&, const QString&> m_safetyNotice;
};

// The URL helper on the common service and the message logic on the channel service.
struct CommandServices {
    comptr<UrlHelper> urlHelper;
    comptr<ChannelMessageLogic> messageLogic;
};
CommandServices installCommandServices();

// ---- The chat -------------------------------------------------------------------------

// A bag of named texts in the order first set.
class NamedPropBag final : public Object<IPropBag> {
public:
    // Sets the text under the name (in place when the name is there).
    NamedPropBag& set(const std::wstring& name, const std::wstring& value);
    std::vector<std::wstring> names() override;
    bool has(const std::wstring& name) override;
    std::wstring value(const std::wstring& name) override;
    std::vector<std::pair<std::wstring, std::wstring>> values;
};
// A new bag holding these names and texts, in order.
IPropBagPtr namedBag(const std::vector<std::pair<std::wstring, std::wstring>>& values);

// Records "sendNormalMessage(message,font,colour)" and
// "sendPrivateMessage(uid,message,font,colour)", the font as QFont::toString() gives it
// and the colour by name ("invalid" for an invalid one); answers the fields.
class ChannelMessageEx final : public Object<ILumoChannelMessageEx> {
public:
    int sendNormalMessage(const QString& message, const QFont& font, const QColor& color) override;
    int sendPrivateMessage(uint64_t uid, const QString& message, const QFont& font,
                           const QColor& color) override;
    int normalAnswer = 0;
    int privateAnswer = 0;
    Calls calls;
};

// Answers the input's font and colour and those of each purpose from its fields (a
// default font and black for a purpose not there); records "inputFont", "inputColor",
// "font(purpose)" and "color(purpose)". A sub-channel is recommended while listed.
class ChannelSetting final : public Object<ILumoChannelSetting> {
public:
    void getInputFont(QFont& font) override;
    void getInputColor(QColor& color) override;
    void getFont(QFont& font, int purpose) override;
    void getColor(QColor& color, int purpose) override;
    bool isRecommended(uint32_t sid) override { return recommended.count(sid) != 0; }
    QFont inputFont;
    QColor inputColour;
    std::map<int, QFont> fonts;
    std::map<int, QColor> colours;
    std::set<uint32_t> recommended;
    Calls calls;
};

// Records "start(uid)"; tests raise its notices with deliverStarted and deliverStopped.
class PrivateChat final : public Object<ILumoPrivateChat> {
public:
    void startPrivateChat(uint64_t uid) override;
    sigslot::signal1<IPropBagPtr>& startedSignal() override { return m_started; }
    sigslot::signal2<IPropBagPtr, int>& stoppedSignal() override { return m_stopped; }
    void deliverStarted(const IPropBagPtr& bag) { m_started(bag); }
    void deliverStopped(const IPropBagPtr& bag, int reason) { m_stopped(bag, reason); }
    size_t receivers() const { return m_started.connectionCount() + m_stopped.connectionCount(); }
    Calls calls;

private:
    sigslot::signal1<IPropBagPtr> m_started;
    sigslot::signal2<IPropBagPtr, int> m_stopped;
};

class PrivateChatAutoReply final : public Object<ILumoPrivateChatAutoReply> {
public:
    bool isAutoReplyEnabled() override { return enabled; }
    bool enabled = false;
};

// Records "report(uid)"; tests raise its notices with deliverReport and deliverAutoReport.
class PrivateChatReport final : public Object<ILumoPrivateChatReport> {
public:
    void reportUser(uint64_t uid) override;
    sigslot::signal4<uint64_t, uint32_t, uint64_t, const std::wstring&>& reportSignal() override {
        return m_report;
    }
    sigslot::signal0& autoReportSignal() override { return m_autoReport; }
    void deliverReport(uint64_t uid, uint32_t sid, uint64_t reportUid, const std::wstring& text) {
        m_report(uid, sid, reportUid, text);
    }
    void deliverAutoReport() { m_autoReport(); }
    Calls calls;

private:
    sigslot::signal4<uint64_t, uint32_t, uint64_t, const std::wstring&> m_report;
    sigslot::signal0 m_autoReport;
};

// Answers the icon of `icons` for a level (0 for a level not there); records
// "levelIconIndex(level)".
class UserMiscInfo final : public Object<ILumoUserMiscInfo> {
public:
    int levelIconIndex(uint32_t level) override;
    std::map<uint32_t, int> icons;
    Calls calls;
};

// The chat's services, each on its usual service: the message logic (in place of one
// installed before), the sends with a font, the chat settings and the private chat's
// three interfaces on the channel service; the user facts on the common service.
struct ChatServices {
    comptr<ChannelMessageLogic> logic;
    comptr<ChannelMessageEx> messageEx;
    comptr<ChannelSetting> setting;
    comptr<PrivateChat> privateChat;
    comptr<PrivateChatAutoReply> autoReply;
    comptr<PrivateChatReport> report;
    comptr<UserMiscInfo> miscInfo;
};
ChatServices installChatServices();

// ---- The channel information's services ---------------------------------------------

class ChannelHomePage final : public Object<ILumoChannelHomePage> {
public:
    bool isActive() override { return active; }
    bool active = false;
};

// Tests raise the slogan notice: `slogan->deliver(sid, true, "text")`.
class ChannelSlogan final : public Object<ILumoChannelSlogan> {
public:
    sigslot::signal3<uint32_t, bool, const QString&>& sloganUpdated() override { return m_updated; }
    void deliver(uint32_t sid, bool show, const QString& text) { m_updated(sid, show, text); }
    size_t receivers() const { return m_updated.connectionCount(); }

private:
    sigslot::signal3<uint32_t, bool, const QString&> m_updated;
};

class AddonBox final : public Object<ILumoAddonBox> {
public:
    GexFrameWindow* boxWindow() override { return window; }
    GexFrameWindow* appCenterWindow() override { return appCenter; }
    GexFrameWindow* window = nullptr;     // not owned
    GexFrameWindow* appCenter = nullptr;  // not owned
};

// Favourite while listed; tests raise the change notices with a channel's bag.
class ChannelListInfo final : public Object<ILumoChannelListInfo> {
public:
    bool isFavorite(uint32_t sid) override { return favorites.count(sid) != 0; }
    sigslot::signal1<IPropBagWrapper*>& favoriteAdded() override { return m_added; }
    sigslot::signal1<IPropBagWrapper*>& favoriteRemoved() override { return m_removed; }
    void deliverAdded(IPropBagWrapper* bag) { m_added(bag); }
    void deliverRemoved(IPropBagWrapper* bag) { m_removed(bag); }
    std::set<uint32_t> favorites;

private:
    sigslot::signal1<IPropBagWrapper*> m_added;
    sigslot::signal1<IPropBagWrapper*> m_removed;
};

// The services that only the channel information and settings objects ask, each on its
// usual service: the home page, the slogans and the add-on box on the channel service;
// the channel list and the own user's bag (with its writer) on the common service.
// Install a client first.
struct InformationServices {
    comptr<ChannelHomePage> homePage;
    comptr<ChannelSlogan> slogan;
    comptr<AddonBox> addonBox;
    comptr<ChannelListInfo> channelList;
    comptr<PropBag> myInfo;
};
InformationServices installInformationServices();

// ---- The add-on box and the on-air card -------------------------------------------------

// A button of the box: records "icon(path)", "text(text)", "tip(text)", "name(name)" and
// "order(n)"; tests press it with click() and rightClick().
class AddonBoxItem final : public ILumoAddonBoxItem {
    Q_OBJECT
public:
    void setIconPath(const QString& path) override;
    void setText(const QString& text) override;
    void setTipText(const QString& text) override;
    void setItemName(const QString& name) override;
    void setSortOrder(int order) override;

    void click() { emit clicked(); }
    void rightClick() { emit rightclicked(); }
    Calls calls;

signals:
    void clicked();
    void rightclicked();
};

// Keeps the buttons it makes (while `makesItems`); records "newItem(componentId,group)".
class AddonBoxEx final : public Object<ILumoAddonBoxEx> {
public:
    ILumoAddonBoxItem* newItem(int componentId, int group) override;
    bool makesItems = true;
    std::vector<std::unique_ptr<AddonBoxItem>> items;
    Calls calls;
};

// The photo source: records "connect(signal,method,type)" and "query(uid,kind)"; tests
// hand photos out with updatePhotos().
class OnAirCardData final : public Object<ILumoOnAirCardData> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    void queryPhotos(UID_T uid, int kind) override;

    void updatePhotos(UID_T uid, const QStringList& urls) { emit multiPhotoUpdated(uid, urls); }
    // The connections of the signal (as SIGNAL() gives it) now.
    int connections(const char* signal) const { return receivers(signal); }
    Calls calls;

signals:
    void multiPhotoUpdated(UID_T uid, const QStringList& urls);
};

// Hands out `data` (null: none); records "album(parent)" with the parent shown as
// "parent" or "null", and keeps each album frame's parent in `albumParents`.
class OnAirCard final : public Object<ILumoOnAirCard> {
public:
    ILumoOnAirCardData* cardData() override { return data.get(); }
    void showAlbumFrame(QWidget* parent) override;
    comptr<OnAirCardData> data;
    std::vector<const QWidget*> albumParents;  // compare them, never follow them
    Calls calls;
};

// The button maker on "com.lumo.channelserviceex", the box with its window and the on-air
// card (with its photo source) on "com.lumo.channelservice"; the box takes the place of
// one installed before (see InformationServices).
struct AddonServices {
    comptr<AddonBoxEx> boxEx;
    comptr<AddonBox> box;
    comptr<OnAirCard> card;
};
AddonServices installAddonServices();

// ---- The bulletin panel's services ------------------------------------------------------

// The follow feature: records "connect(signal,method,type)", "query(uid)" and
// "setFollowing(uid,0|1)"; answers come only when a test emits them.
class ChannelFollow final : public Object<ILumoChannelFollow> {
    Q_OBJECT
public:
    bool connectSignal(const char* signal, QObject* receiver, const char* method,
                       Qt::ConnectionType type) override;
    void queryFollowInfo(UID_T uid) override;
    void setFollowing(UID_T uid, bool follow) override;
    // The connections of the signal (as SIGNAL() gives it) now.
    int connections(const char* signal) const { return receivers(signal); }
    Calls calls;

signals:
    void followInfoInited(UID_T uid, quint32 number, bool isFollowed);
    void numberUpdated(UID_T uid, quint32 number);
    void followDataArrived(int resCode, UID_T tuid, quint32 limit);
    void unfollowDataArrived(int resCode, UID_T tuid);
    void followStateChanged(UID_T tuid, bool isFollow);
};

// Shows `text`; records "showEditFrame". Tests tell of a change with deliverChanged().
class BulletinWidget final : public Object<ILumoChannelBulletinWidget> {
public:
    sigslot::signal0& bulletinChanged() override { return m_changed; }
    QString bulletinText() override { return text; }
    void showEditFrame() override { calls.record(QStringLiteral("showEditFrame")); }
    void deliverChanged() { m_changed(); }
    size_t receivers() const { return m_changed.connectionCount(); }
    QString text;
    Calls calls;

private:
    sigslot::signal0 m_changed;
};

// Lists `ids`; records "button(name)".
class ChannelAddonPanel final : public IChannelAddonPanel {
public:
    void getBulletinIds(QList<quint32>& out) override { out << ids; }
    void actOnButton(const QString& name) override {
        calls.record(QStringLiteral("button(%1)").arg(name));
    }
    QList<quint32> ids;
    Calls calls;
};

// Hands out `panel` (null: none).
class ChannelAddonHandler final : public Object<IChannelAddonHandler> {
public:
    IChannelAddonPanel* addonPanel() override { return panel.get(); }
    std::unique_ptr<ChannelAddonPanel> panel = std::make_unique<ChannelAddonPanel>();
};

// The follow feature, the bulletin widget and the add-on handler on the channel service.
// Install a client first.
struct BulletinServices {
    comptr<ChannelFollow> follow;
    comptr<BulletinWidget> widget;
    comptr<ChannelAddonHandler> addons;
};
BulletinServices installBulletinServices();

// ---- The native channel UI ----------------------------------------------------------

// The recent-emoticons frame; tests close it with closeFrame().
class RecentEmotionFrame final : public QObject {
    Q_OBJECT
public:
    void closeFrame() { emit recentUsedEmotionClosed(); }
    int connections() const { return receivers(SIGNAL(recentUsedEmotionClosed())); }

signals:
    void recentUsedEmotionClosed();
};

// The emoticon manager: records "showEmotionFrame(0,json)" and
// "showRecentUsedEmotionFrame(0,key=value,...)" (a point as "(x,y)"); answers
// `frameWidget` as its emotion frame's widget (null: none yet). Tests pick with the
// signals' raisers.
class ChannelSmile final : public Object<ILumoChannelSmile> {
    Q_OBJECT
public:
    void showEmotionFrame(int reserved, const QString& json) override;
    QWidget* emotionFrameWidget() override { return frameWidget.get(); }
    void showRecentUsedEmotionFrame(int reserved, const QVariantMap& infos) override;
    QObject* recentUsedEmotionFrame() override { return &recentFrame; }

    void pick(const ILumoSmileFaceManager::LumoSmileData& data) { emit smileSelected(data); }
    void changeFont(const QFont& font) { emit fontChanged(font); }
    void changeFontColor(const QColor& color) { emit fontColorChanged(color); }
    // The connections of the signal (as SIGNAL() gives it) now.
    int connections(const char* signal) const { return receivers(signal); }

    std::unique_ptr<QWidget> frameWidget;
    RecentEmotionFrame recentFrame;
    Calls calls;

signals:
    void smileSelected(const ILumoSmileFaceManager::LumoSmileData& data);
    void fontChanged(const QFont& font);
    void fontColorChanged(const QColor& color);
};

// Records "download(taskId,kind,url,file,n)"; tests end a download with finish().
class ImageDownLoad final : public Object<ILumoImageDownLoad> {
    Q_OBJECT
public:
    void download(const QString& taskId, const QString& kind, const QString& url,
                  const QString& file, int reserved) override;
    void finish(const QString& taskId, const QString& kind, const QString& url, const QString& file,
                bool succeeded) {
        emit imageDownloadResult(taskId, kind, url, file, succeeded);
    }
    int connections() const {
        return receivers(SIGNAL(imageDownloadResult(QString, QString, QString, QString, bool)));
    }
    Calls calls;

signals:
    void imageDownloadResult(const QString& taskId, const QString& kind, const QString& url,
                             const QString& file, bool succeeded);
};

// Records "showReportView(appId,n,n,[uid,...])".
class VideoRegulatory final : public Object<ILumoVideoRegulatory> {
public:
    void showReportView(uint32_t appId, int reserved1, int reserved2,
                        const QList<quint64>& uids) override;
    Calls calls;
};

// Keeps what each show handed over, read during the call.
class MiniCard final : public Object<ILumoMiniCard> {
public:
    struct Shown {
        QVariantMap params;  // "ItemData" and "InfoPropbag" as they came
        bool hasItem = false;
        MiniCardItemData item;  // a copy of the record
        bool hasBag = false;
        std::vector<std::pair<std::wstring, std::wstring>> bag;  // the bag's texts
        int reserved = 0;
    };
    // Partly emulated: reads a bag only when it is one of this stand-in's settings bags.
    void show(const QVariantMap& params, int reserved) override;
    std::vector<Shown> shown;
};

// Records "show(sid,x,y,w,h,n)" with the anchor kept in `anchors`, and "close"; tests
// raise its signal by calling it: `card->jumpToUrl()(tag, url)`.
class GuildInfoCard final : public Object<ILumoGuildInfoCard> {
public:
    void show(uint32_t sid, const QRect& rect, GexFrameWindow* anchor, int reserved) override;
    void close() override { calls.record(QStringLiteral("close")); }
    sigslot::signal2<QString, QString>& jumpToUrl() override { return m_jump; }
    size_t jumpReceivers() const { return m_jump.connectionCount(); }
    QList<QPointer<GexFrameWindow>> anchors;
    Calls calls;

private:
    sigslot::signal2<QString, QString> m_jump;
};

// The emoticon manager and the report view on the channel service, the downloader on
// "com.lumo.commoncomponentlevelservice", the mini card on the common service, the guild
// card on "com.lumo.pluginservice"; every new "com.lumo.uidpropbag" is a settings bag.
struct NativeUiServices {
    comptr<ChannelSmile> smile;
    comptr<ImageDownLoad> downloader;
    comptr<VideoRegulatory> regulatory;
    comptr<MiniCard> miniCard;
    comptr<GuildInfoCard> guildCard;
};
NativeUiServices installNativeUiServices();

// ---- The service table --------------------------------------------------------------

// Puts `object` on `service` under the interface id text (a reference is kept); a null
// object removes the interface. A service exists while it has an interface.
void setServiceInterface(const std::string& service, const std::string& idText, IUnk* object);
// Makes a new object for every query of the interface on `service`; answers before an
// object put there. An empty function removes the maker.
void setServiceMaker(const std::string& service, const std::string& idText,
                     std::function<comptr<IUnk>()> maker);
template <typename T, typename O>
void setServiceInterface(const std::string& service, const comptr<O>& object) {
    setServiceInterface(service, kz_interface_id<T>::text(), static_cast<T*>(object.get()));
}
void removeService(const std::string& service);
// Interfaces that the component root answers itself.
void setRootInterface(const std::string& idText, IUnk* object);
// The references held on the component root by others than the client.
unsigned long rootReferences();

// ---- A whole client -----------------------------------------------------------------

// A client with every stand-in object on its usual service: the channel service with
// the channel information, its user list (also through the permission checker), the
// channel management, the message list, the voice information and the template names;
// the common service with authentication, configuration, the bus helper; the
// settings-bag component; the component information on the root.
struct Client {
    comptr<ChannelInfo> channel;
    comptr<ChannelUserList> users;
    comptr<ChannelRulerChecker> ruler;
    comptr<ChannelManager> manager;
    comptr<ChannelMessageList> messages;
    comptr<ChannelVoiceInfo> voice;
    comptr<TemplateInfo> templates;
    comptr<Authentication> auth;
    comptr<Config> config;
    comptr<DebusHelper> debus;
    comptr<PropBagSet> propBagSet;
    comptr<ComponentMiscInfo> component;
};
// A client whose objects hold nothing yet; replaces whatever was installed.
Client installClient();

// A user in the channel's user list.
struct User {
    uint64_t uid = 0;
    std::wstring nickname;
    uint32_t points = 0;  // the user's points ("dwUinfoJifen"), from which the level comes
    int role = 0;         // the role in the sub-channel; 0 sets none
};

// A client in a channel, set up in a few lines and installed in place of whatever was:
//
//     Client c = ClientBuilder()
//                    .channel(88001)
//                    .subChannel(88002, 7)
//                    .users({{50001, L"Morning Lark"}, {50002, L"Evening Owl"}})
//                    .me(50001)
//                    .install();
//
// The channel information answers the channel and the own user's sub-channel (the one
// set last); each user's bag holds its uid, nickname, points, role and that sub-channel
// ("dwPid"). Change the objects of the Client afterwards for anything else.
class ClientBuilder {
public:
    ClientBuilder& channel(uint32_t sid, uint32_t asid = 0);
    // Also the own user's sub-channel; a template id of 0 leaves the bag without one.
    ClientBuilder& subChannel(uint32_t subSid, uint32_t templateId = 0);
    ClientBuilder& templateName(uint32_t templateId, const std::wstring& name);
    ClientBuilder& user(const User& user);
    ClientBuilder& users(const std::vector<User>& users);
    // The own user's uid (as authentication answers it).
    ClientBuilder& me(uint64_t uid);
    // The web component's version folder (its path and its folder alike); its name is
    // the component's version number.
    ClientBuilder& component(const std::wstring& folder);
    // Hosts the client's service centre (see hostServiceCentre).
    ClientBuilder& serviceCentre(bool listen = false);

    Client install() const;

private:
    uint32_t m_sid = 0;
    uint32_t m_asid = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_subChannels;  // (id, template id)
    std::map<uint32_t, std::wstring> m_templateNames;
    std::vector<User> m_users;
    uint64_t m_me = 0;
    std::wstring m_component;
    bool m_serviceCentre = false;
    bool m_serviceCentreListens = false;
};

// ---- The microphone queue -----------------------------------------------------------

// The channel's microphone queue, a QObject whose Qt signals are the client's. Requests
// are recorded ("pushToMaixu(4294967296)", "joinMaixu()", "mutiMaiInvite(7,1)") and change
// nothing; questions answer from the fields below, the may-questions from `answers` by
// name ("canJoinMaixu"; false when absent). Tests raise the native signals by calling
// them (`maiXu->queueAdded()({7, 7})`) and the Qt signals by emitting them
// (`emit maiXu->maixuAdd({7, 3, 7})`). Hands out `voice` by query while it is set.
class ChannelMaiXuList final : public QObject, public Object<ILumoChannelMaiXuList> {
    Q_OBJECT
public:
    UID_T getCurrentSpeaker() override;
    QList<UID_T> getMaiXuList() override;
    quint32 getMaiXuStyle() override;
    bool canPushToMaixu(UID_T uid) override;
    void pushToMaixu(UID_T uid) override;
    bool canMove2TopMaixu(UID_T uid) override;
    void move2TopMaixu(UID_T uid) override;
    bool canJoinMaixu() override;
    void joinMaixu() override;
    quint32 getMaixuTime() override;
    QList<UID_T> getMultiMaiList() override;
    void kongMai() override;
    void fangMai() override;
    void channgeMaixuStype(quint32 stype) override;
    void push2MutiMai(UID_T uid) override;
    void kickFromMutiMai(UID_T uid) override;
    void leaveMaixu() override;
    void forbidMaixu() override;
    void allowMaixu() override;
    quint32 getFirstUserTime() override;
    bool isKongMai() override;
    void invite2MultiMai(UID_T uid) override;
    void kickFromInvitedMultiMaixu(UID_T uid) override;
    void replyMultiMaiInvite(UID_T invitor, bool accept) override;
    void doubleTimeMaixu() override;
    void clearMaixu() override;
    void maixuMoveUp(UID_T uid) override;
    void maixuMoveDown(UID_T uid) override;
    bool isAllowMaixu() override;
    bool canNotifySecondMaixu() override;
    void notifySecondMaixu() override;
    bool isInMutiMai(UID_T uid) override;
    bool canInviteToMutiMaiByTopMai(UID_T uid) override;
    bool canKickFromMutiMaiByTopMai(UID_T uid) override;
    void mutiMaiInvite(UID_T uid, bool add) override;
    void replyMutiMaiInvite(UID_T uid, bool accept) override;
    void refresh() override;
    void removeFromMaixu(UID_T uid) override;
    void doubleTimeMaixu2(UID_T uid) override;
    void setTopMaixuTime(quint32 time) override;
    // Records "connect(signal,member)" with the texts as given.
    bool connect(const char* signal, const QObject* receiver, const char* member,
                 Qt::ConnectionType type) override;

    sigslot::signal1<QList<UID_T>>& queueAdded() override { return m_added; }
    sigslot::signal1<QList<UID_T>>& queueRemoved() override { return m_removed; }
    sigslot::signal2<UID_T, UID_T>& queueMoved() override { return m_moved; }
    sigslot::signal0& queueCleared() override { return m_cleared; }
    sigslot::signal1<QList<UID_T>>& queueReset() override { return m_reset; }
    sigslot::signal2<UID_T, quint32>& pushedToMultiMai() override { return m_pushedToMulti; }
    sigslot::signal2<UID_T, quint32>& queueUserChanged() override { return m_userChanged; }
    sigslot::signal1<UID_T>& queueControlled() override { return m_controlled; }
    sigslot::signal1<UID_T>& queueReleased() override { return m_released; }
    sigslot::signal1<UID_T>& queueAllowed() override { return m_allowed; }
    sigslot::signal1<UID_T>& queueForbidden() override { return m_forbidden; }
    sigslot::signal1<quint32>& queueTime() override { return m_time; }
    sigslot::signal1<UID_T>& speakerChanged() override { return m_speaker; }

    // The receivers of the Qt signal, by its SIGNAL() text ("2maixuAdd(QList<UID_T>)").
    int receiversOf(const char* signal) const { return receivers(signal); }
    // Receivers of the native signals, all together.
    size_t nativeReceivers() const;

    UID_T currentSpeaker = 0;
    QList<UID_T> queue;     // the queue, first place first
    QList<UID_T> multiMai;  // the multi-microphone set
    quint32 style = 0;
    quint32 maixuTime = 0;
    quint32 firstUserTime = 0;
    bool controlled = false;      // isKongMai
    bool joiningAllowed = false;  // isAllowMaixu
    std::map<std::string, bool> answers;
    comptr<ChannelVoiceInfo> voice;
    Calls calls;

signals:
    void maixuStyleChanged(int style);
    void maixuRemoveAll();
    void maixuOverMax();
    void multiMaiNumberOvered();
    void maixuAdd(const QList<UID_T>& uids);
    void maixuRemove(const QList<UID_T>& uids);
    void maixuMoved(UID_T uid, UID_T toAfterUid);
    void maixuMaiTurn(UID_T uid, quint32 sec);
    void maixuResetMaiTime(UID_T admin, UID_T uid, quint32 sec);
    void maixuTimeChanged(UID_T admin, quint32 newTime);
    void multiMaiChanged(UID_T adminUid, UID_T userId, bool beAdded);
    void multiMaiFinished(UID_T firstUser);
    void multiMaiInvited(UID_T invitor);
    void multiMaiInviteReplyed(UID_T uid, bool accept);
    void maixuControlled(UID_T adminUid);
    void maixuReleased(UID_T adminUid);
    void maixuForbade(UID_T adminUid);
    void maixuAllowed(UID_T adminUid);
    void maixuAdd2(const QList<UID_T>& uids, qint32 resCode);

protected:
    IUnk* queryMore(const char* id) override;

private:
    bool answer(const char* question);

    sigslot::signal1<QList<UID_T>> m_added;
    sigslot::signal1<QList<UID_T>> m_removed;
    sigslot::signal2<UID_T, UID_T> m_moved;
    sigslot::signal0 m_cleared;
    sigslot::signal1<QList<UID_T>> m_reset;
    sigslot::signal2<UID_T, quint32> m_pushedToMulti;
    sigslot::signal2<UID_T, quint32> m_userChanged;
    sigslot::signal1<UID_T> m_controlled;
    sigslot::signal1<UID_T> m_released;
    sigslot::signal1<UID_T> m_allowed;
    sigslot::signal1<UID_T> m_forbidden;
    sigslot::signal1<quint32> m_time;
    sigslot::signal1<UID_T> m_speaker;
};

// The client's microphone-list widget in the channel frame ("micphoneListWidget"),
// which reports the result of a grab of the microphone.
class MicphoneListWidget final : public GexWidget {
    Q_OBJECT
public:
    explicit MicphoneListWidget(QWidget* parent = nullptr);
signals:
    void sigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource);
};

// A queue on the channel service, also handed out by the channel information, with the
// client's voice information; empty and uncontrolled until the test fills it.
comptr<ChannelMaiXuList> installMaiXuList(const Client& client);
// The microphone-list widget as a child of `frame` (the channel window's frame).
MicphoneListWidget* addMicphoneListWidget(QWidget* frame);

// ---- The service centre -------------------------------------------------------------

// The registry-node key under which hostServiceCentre puts the connection string.
constexpr uint32_t kRegistryNodeKey = 7;
// Hosts the client's service centre in this process and puts its connection string into
// the environment as the client does for its processes (the registry-node key and the
// connection string variable of that key), where roomweb and the processes started from
// here read it; answers the string. With `listen`, processes started from here reach the
// centre and the nodes registered with it too. reset() stops it and clears the variables.
std::string hostServiceCentre(bool listen = false);
// Stops it and clears the variables; nothing when none is hosted.
void stopServiceCentre();

// ---- Channel entries ----------------------------------------------------------------

struct EntryServices {
    comptr<ChannelLogic> logic;
    comptr<ChannelWindow> channelWindow;
    comptr<ChannelTemplate> channelTemplate;
    comptr<TestConfig> testConfig;
    comptr<ComStore> comStore;
};
// Puts the entry's services beside those of a client (install that first).
EntryServices installEntryServices();

// The records the client writes. A stated length below 0 states the URL's true length.
struct WebLinkRecord {
    uint32_t valid = 1;
    uint32_t sid = 0;
    uint32_t subSid = 0;
    int64_t ageMs = 0;  // the write time is the tick count this long before writing
    int32_t code = 0;
    std::string url;
    int64_t statedLength = -1;
};
struct AiModeRecord {
    uint32_t valid = 1;
    uint32_t sid = 0;
    uint32_t subSid = 0;
    std::string url;
    int64_t statedLength = -1;
};

// The web-link and AI-mode memories of a process, made and written as the client does:
// 4000 bytes each, every write under the memory's mutex. They stay while this object
// lives. Thread-safe.
class EntrySharedMemories {
public:
    explicit EntrySharedMemories(uint32_t processId);
    ~EntrySharedMemories();
    EntrySharedMemories(const EntrySharedMemories&) = delete;
    EntrySharedMemories& operator=(const EntrySharedMemories&) = delete;

    static std::string webLinkName(uint32_t processId);
    static std::string aiModeName(uint32_t processId);

    void writeWebLink(const WebLinkRecord& record);
    void writeAiMode(const AiModeRecord& record);
    // Zeroes both records.
    void clear();

private:
    struct Memory {
        void* mapping = nullptr;
        void* mutex = nullptr;
        unsigned char* view = nullptr;
    };
    static Memory open(const std::string& name);
    static void close(Memory& memory);
    static void write(const Memory& memory, const std::string& bytes);

    Memory m_webLink;
    Memory m_aiMode;
};

// The channel service's named events, with the arguments the client sends.
void fireChannelJoined(DebusHelper& debus, uint32_t sid, uint32_t asid);
void fireChannelLeft(DebusHelper& debus, uint32_t sid, uint32_t subSid);
void fireTemplateChanged(DebusHelper& debus, uint32_t sid, uint32_t subSid, uint32_t oldId,
                         uint32_t newId);

}  // namespace client::testing

// The component root, borrowed: the client keeps it for the life of the process.
extern "C" IKZComRoot* getComRoot();
