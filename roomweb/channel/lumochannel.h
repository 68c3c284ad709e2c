// The page object "Channel": made once per channel entry by the root object, with the
// root as parent and the component root, on which it keeps a reference. It makes and
// owns the channel's page objects in a fixed order (each through a tracked shared
// pointer, so that guarded pointers to one turn null when it goes), installs the
// channel's translation catalogue, turns the client's channel signals into signals for
// pages and answers the channel-level operations of pages (lumochannel_operations.cpp).
//
// It initialises at once when the channel is joined and, in any case, subscribes to
// "channelBeenJoined", so that pages hear `channelJoined` for every join; the client's
// native signals are connected once. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <map>
#include <string>

#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"
#include "roomweb/channeltree/views/lumochannelviews.h"
#include "roomweb/messaging/lumochannellegacyui.h"

class IPropBagList;
class QTranslator;
class LumoChannelAdmin;
class LumoChannelAudio;
class LumoChannelAvatarLogo;
class LumoChannelBulletin;
class LumoChannelFlower;
class LumoChannelInformation;
class LumoChannelIpcCopydata;
class LumoChannelMP4PlayerMiscsrvStarter;
class LumoChannelMaixList;
class LumoChannelMessage;
class LumoChannelMicrophone;
class LumoChannelRuler;
class LumoChannelSetting;
class LumoChannelTheme;
class LumoChannelTreeNewView;
class LumoChannelUser;
class LumoChannelUserSearch;
class LumoOnAirCard;

class LumoChannel : public QObject, public sigslot::has_slots {
    Q_OBJECT
    Q_PROPERTY(QPointer<LumoChannelLegacyUI> LegacyUI READ legacyUI)
    Q_PROPERTY(QPointer<LumoChannelViews> Views READ views)
    Q_PROPERTY(QObject* ChannelMessage READ channelMessage)
public:
    LumoChannel(QObject* parent, IKZComRoot* comRoot);
    ~LumoChannel() override;

    QPointer<LumoChannelLegacyUI> legacyUI() const;
    QPointer<LumoChannelViews> views() const;
    QObject* channelMessage() const;
    // The channel's WM_COPYDATA links (the friend module talks to other programs there).
    LumoChannelIpcCopydata* ipcCopydata() const;

    // The base address of the right-hand web panel: "cfg/rightpanelurl" of "h5.ini" in
    // the running program's folder, else the default channel template page.
    static QString rightPanelUrl();

    // A login ticket arrived on the signal that every component shares; only one for
    // this object builds the panel's address.
    void on_rightPanelTicket(uintptr_t requester, const std::wstring& ticket);

signals:
    void channelStyleChanged(QString mode);
    void subSidChanged(quint32 subsid);
    void channelNameChanged(QString name);
    void rightPanelUrlArrived(QString url);
    void channelJoined(quint32 sid, quint32 asid);
    void inChannelAlready(quint32 sid, quint32 ssid);
    void channel64BitTestCallback(QVariantMap data);

public slots:
    void on_channelJoined(quint32 sid, QString channelName, quint32 asid, quint32 userCount,
                          quint32 logoIndex, QString customLogoURL, bool bIsLimit, int style);
    void on_configReadyNotify(std::map<std::string, std::string> configMap);

public:
    Q_INVOKABLE bool joinChannel(quint32 sid, quint32 subSid, bool isLumoChannel);
    Q_INVOKABLE void leaveChannel();
    Q_INVOKABLE QVariantMap getChannelInfo();
    Q_INVOKABLE QVariantMap getChannelInfoWithOutRightPannel();
    Q_INVOKABLE void changeCurSubSid(quint32 newSubSid, QString password);
    Q_INVOKABLE void createSubChannel(quint32 pid, QString name, QString password, int templateId);
    Q_INVOKABLE void destroySubChannel(quint32 subSid);
    Q_INVOKABLE void changeChannelName(quint32 sid, QString name);
    Q_INVOKABLE void changeChannelStyle(quint32 sid, QString channelStyle);
    Q_INVOKABLE void joinTemplateNoShow(quint32 channelId, quint32 subId);
    Q_INVOKABLE void joinTemplateWithData(quint32 channelId, quint32 subId, QString entrance,
                                          QString userData);
    Q_INVOKABLE void channel64BitTestCaller(QVariantMap data);
    Q_INVOKABLE void changeUserRole(qreal uid, uint role, quint32 sid);
    Q_INVOKABLE void makeUserAs(qreal uid, uint role);
    Q_INVOKABLE qint64 getServerTime();
    Q_INVOKABLE bool IsChannelJoined();
    Q_INVOKABLE QString getUserDataOfJoinInfo();
    Q_INVOKABLE QString getChannelUserData();
    Q_INVOKABLE int joinGroup(quint32 high32, quint64 low64);
    Q_INVOKABLE int leaveGroup(quint32 high32, quint64 low64);

private:
    void _createChildren();
    void _loadTranslator();
    // Connects the client's channel signals; once per object.
    void _init();
    // The client's native signals.
    void _onSubSidChanged(uint32_t subSid);
    void _onStyleChanged(uint32_t sid, uint32_t subSid, int style);
    void _onChannelInfoChanged(int kind, IPropBagList* records, IUnk* extra);
    void _onInChannelAlready(uint32_t sid, uint32_t subSid);

    bool m_inited = false;
    bool m_useNewModel = true;
    comptr<IKZComRoot> m_comRoot;
    QSharedPointer<QTranslator> m_translator;
    // The children, in the order they are made (MaixuList, made last, sits where the
    // channel keeps it).
    QSharedPointer<LumoChannelMessage> m_message;
    QSharedPointer<LumoChannelAdmin> m_admin;
    QSharedPointer<LumoChannelMicrophone> m_microphone;
    QSharedPointer<LumoChannelBulletin> m_bulletin;
    QSharedPointer<LumoChannelAudio> m_audio;
    QSharedPointer<LumoChannelInformation> m_information;
    QSharedPointer<LumoChannelLegacyUI> m_legacyUI;
    QSharedPointer<LumoChannelViews> m_views;
    QSharedPointer<LumoChannelUser> m_user;
    QSharedPointer<LumoChannelRuler> m_ruler;
    QSharedPointer<LumoChannelTheme> m_theme;
    QSharedPointer<LumoChannelFlower> m_flower;
    QSharedPointer<LumoChannelAvatarLogo> m_avatarLogo;
    QSharedPointer<LumoChannelIpcCopydata> m_ipcCopydata;
    QSharedPointer<LumoChannelUserSearch> m_userSearch;
    QSharedPointer<LumoChannelMP4PlayerMiscsrvStarter> m_mp4Starter;
    QSharedPointer<LumoChannelTreeNewView> m_treeNewView;
    QSharedPointer<LumoChannelMaixList> m_maixuList;
    QSharedPointer<LumoChannelSetting> m_setting;
    QSharedPointer<LumoOnAirCard> m_onAirCard;
};
