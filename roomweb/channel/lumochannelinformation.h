// The page object "ChannelInformation": facts the client knows about the joined channel
// (network delay, user counts, the sub-channel's name and template, favourite state, the
// guild logo), the progress of loading the channel's template component, whether the
// template button may show, a few client windows opened at a place, two channel commands
// and answers for debugging; and its web half: the guild medals (merged with a violet
// medal derived from the channel's own facts), the logo flag, the slogans, and the guild
// or home-page address with a login ticket.
//
// One class declared here, its members in three files by concern:
// lumochannelinformation.cpp (start, client facts, commands, debugging),
// lumochannelinformation_template.cpp (template progress, the template button, windows at
// a place) and lumochannelinformation_web.cpp (the web requests and their replies).
//
// A child of the channel object, made with it and deleted with it; its start waits for
// the join. It holds the template's install task and the client's native connections
// (ended by its has_slots base). GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <string>

#include "client/channelservice.h"
#include "client/comstore.h"
#include "client/ticket.h"
#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelInformation : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelInformation(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelInformation() override;

    // The slogan facts that the channel-setting object reads (not for pages).
    bool showCustomiseText() const;
    QString customiseText() const;

    // One guild medal as pages get it.
    struct Medal {
        int nId = 0;  // -1 for the local violet medal
        int grade = 0;
        QString imageUrl;
        QString clickUrl;
        QVariantMap extraInfo;
    };

signals:
    void netStatusUpdate(quint32 ping);
    void changeTemplateProgress(quint32 progress);
    void templateComponentsVisible(bool visible);
    void templateMessageTip(QVariantMap params);
    void specialFlagInfoArrived(QString strImageUrl, QString strClickedUrl, QString strTipText);
    void medalInfoChanged(QVariantList data);
    void channelLogoInfoChanged(QVariantMap data);
    void favorStatusChanged(bool bAddToFavor);
    void homePageInfoArrived(QString url);
    void sloganInfoArrived(QString text, QString color, QString url);
    void notJumpToHomePage(QString url);

private slots:
    // The client's native signals (their argument types are the client's).
    void on_getSigChannelTable(int type, IPropBagList* pRowArray, IUnk* pOldRowArray);
    void on_getSigGetPing(uint32_t value);
    void on_getSigGetSpeakerRtt(uint64_t uid, uint32_t value);
    void onChannelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldid, quint32 newid);
    void onSelfInfoLoaded();
    void onMyUinfoChanged(IPropBagList* pRowArray);
    void onCurrentSubChannelChanged(uint32_t newSid);
    void on_sigRulerCheckerArrived(uintptr_t hostId);
    void on_channel_templateChanged(quint32 uChannelId, quint32 uSubChannelId,
                                    quint32 uOldTemplateId, quint32 uNewTemplateId);
    void on_template_download_completed_not_force();
    void on_getTemplateDependsLoadSignal(QString name, quint32 id, int curr, int total,
                                         ILumoTemplateSupport::Stage s);
    void on_component_loading(QString name, quint32 id, ILumoTemplateSupport::Stage s,
                              ILumoComStoreTaskPtr task);
    void on_component_install_state(QString name, int step, int total, int current);
    void on_component_install_completed(QString name, int code, QString instPath);
    void on_httpGetGuildGloryInfoDone(bool ok);
    void on_httpGetSpecialFlagInfoDone(bool ok);
    void on_httpGetSloganInfoDone(bool ok);
    void on_httpQueryGuildInfoDone(bool ok);
    void on_homePageZABTicketArrived(uintptr_t cookie, const std::wstring& data);
    void on_updateSloganInfo(uint32_t sid, bool bShow, const QString& strSloganText);
    void http_getSloganInfo();
    void onChangeFavorChannel(IPropBagWrapper* spChannelInfo);

public:
    Q_INVOKABLE int getPing();
    Q_INVOKABLE int getSpeakerRtt(qreal uid);
    Q_INVOKABLE void changeTemplate(quint32 left, quint32 top, quint32 right, quint32 bottom);
    Q_INVOKABLE void triggerTemplateComponentsVisible();
    Q_INVOKABLE quint32 getTemplateId();
    Q_INVOKABLE void requestSpecialFlagInfo();
    Q_INVOKABLE void requestGuildGloaryInfo();
    Q_INVOKABLE void requestHomePageInfo();
    Q_INVOKABLE void requestHomePageInfoExt(QString tag, QString url);
    Q_INVOKABLE void requestAdvertisementsInfo();
    Q_INVOKABLE void requestChannelLogoInfo();
    Q_INVOKABLE bool requestHomePageActive();
    Q_INVOKABLE bool getConfigShareShowStatus();
    Q_INVOKABLE void setConfigShareShown();
    Q_INVOKABLE int getOnlinePeople();
    Q_INVOKABLE bool getFavorStatus();
    Q_INVOKABLE void sendCommand(QVariantMap params);
    // Only http and https addresses; anything else is refused (false).
    Q_INVOKABLE bool openUrlNativeBroswer(QString url);
    Q_INVOKABLE bool copyChannelId();
    Q_INVOKABLE uint getSubChannelUsrCount();
    Q_INVOKABLE QString getCurrentSubChannelName();
    Q_INVOKABLE void popAppCenter(quint32 left, quint32 top, quint32 right, quint32 bottom);
    Q_INVOKABLE void onLumoGameHall();
    Q_INVOKABLE void onOpenVideo(quint32 x, quint32 y);
    Q_INVOKABLE QVariantMap queryDebugInfo();

private:
    // Bit 0 of the state: the template's dependencies are loaded; bit 1: the template is
    // installed.
    Q_INVOKABLE void _updateTemplateLoadState(qint8 state);

    void _initialize() override;
    // The client's services, looked up afresh.
    comptr<ILumoChannelInfomation> _channelInfo() const;
    comptr<ILumoChannelUserList> _userList() const;
    comptr<ILumoChannelRulerChecker> _checker() const;
    uint32_t _currentSid() const;
    uint32_t _currentSubSid() const;

    // Template progress and the template button (lumochannelinformation_template.cpp).
    void _checkTemplateButton();
    void _handleTemplateButtonVisible();

    // The logo facts of the channel, emitted; nothing without its bag.
    void _emitLogoInfo(uint32_t sid);

    // The web half (lumochannelinformation_web.cpp).
    void _sendRequest(const QString& url, const char* tag, const char* slot,
                      uint32_t channelId = 0);
    bool _useTestHosts() const;
    void _updateLocalMedal();
    void _requestHomePageTicket();
    void _emitSlogan();

    // The start runs once, on the first join: later joins would subscribe the named events
    // again, and they keep duplicates.
    bool m_started = false;
    uint64_t m_watchedSpeakerUid = 0;
    uint32_t m_lastNetValue = 0;
    uint32_t m_templateId = 0;
    QString m_templateName;
    quint8 m_loadStateBits = 0;
    ILumoComStoreTaskPtr m_installTask;
    bool m_ticketPending = false;
    // The tick count when the pending ticket was asked for: one that never comes stops
    // holding back new requests after a while.
    uint64_t m_ticketAskedAt = 0;
    QVariantMap m_homePageInfo;
    QVariantMap m_sloganInfo;
    QList<Medal> m_medals;
    // The interfaces whose signals were connected last and may be connected again: the
    // earlier connection goes first.
    comptr<ILumoChannelSlogan> m_slogan;
    comptr<ILumoZABTicket> m_zabTicket;
    // This object's number towards the client: its checks and its ticket requests.
    const uint32_t m_cookie;
};
