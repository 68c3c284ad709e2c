// The page object "LegacyUI": the pages' bridge to the client's own native channel UI.
// It builds the native context menus (users, managers, the microphone queue, sub-channel
// folders, the channel header) as LumoChannelLegacyMenu wrappers; opens the emotion,
// recent-emoticons and quick-reply frames, the picture viewer, the user mini card and
// the guild card, the report, inform, favourites, share, search and validation dialogs
// and the spoken-users view; reads and sets speaker volumes; and sends the channel's
// diversion settings (DiversionRequests). The user's choices in the client's frames come
// back as its signals.
//
// The channel declares its property "LegacyUI"; other channel code finds it as the
// channel's child of that name. The channel connections are made when the channel is
// joined and again at every later join, without doubling any: the Qt connections are
// unique, the bus and the diversion link are made once. It keeps the menu wrapper it made
// last, the quick-reply frames once made, and the guild card's anchor window until the
// next show, the card's close or its own end. GUI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QSharedPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "client/nativeui.h"
#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/messaging/lumochannellegacymenu.h"

class DiversionRequests;
class ILumoChannelWindow;
class GexFrameWindow;
class QWidget;

class LumoChannelLegacyUI : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelLegacyUI() override;

signals:
    void sigCreateMenu(QSharedPointer<LumoChannelLegacyMenu> menu);
    void smileSelected(QVariantMap smileData);
    void fontChanged(QFont data);
    void fontColorChanged(QString data);
    void recentUsedEmotionClosed();
    void chatQuickReplySignal(QString msgText);
    void ctrlEnterSendActionSignal(bool val);
    void enterSendActionSignal(bool val);
    void jumpToGuildUrlArrived(QString tag, QString url);
    void searchWidgetSelectedUserSignal(qreal uid);
    void informUser(qreal uid, QString userName);
    void expandCollapseAllFolders(bool bExpand);

public slots:
    void _on_smileSelected(ILumoSmileFaceManager::LumoSmileData data);
    void _on_fontChanged(QFont data);
    void _on_fontColorChanged(QColor data);
    void _on_pictureDownload_done(bool b);
    void _on_recentUsedEmotionClosed();
    void _on_nativeMenuInforUserTriggered(UID_T uid, QString userName);
    void on_jumpToGuildUrlEx(qint32 show, quint32 sid, QString tag, QString url);
    void on_expandCollapseAllFolders(bool bExpand);
    void on_imageDownloadResult(QString strTaskID, QString strKind, QString strURL,
                                QString strImgFile, bool bSucc);
    void on_searchWidgetSelectedUserSignal(UID_T uid);

public:
    // The menus; null without the channel window or a menu from it. Each emits
    // sigCreateMenu and becomes the current menu.
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getUserContextMenu(qreal uid,
                                                                         QString username,
                                                                         uint userRole);
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getUserContextMenuWithReportUser(
        qreal uid, QString username, uint userRole);
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getManagerContextMenu(qreal uid, uint sid);
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getMaixuContextMenu(qreal uid,
                                                                          uint itemIndex);
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getSubChannelContextMenu(uint sid);
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getHeaderContextMenu();

    // The client's frames, cards and dialogs; each does nothing (or answers false)
    // without the client service it needs.
    Q_INVOKABLE void showEmotionFrame(QVariantMap infos);
    Q_INVOKABLE void showRecentUsedEmotionFrame(QVariantMap infos);
    Q_INVOKABLE void showChatQuickReplyPFrame();
    Q_INVOKABLE void showChatQuickReplyPFrame2(QVariantMap infos);
    Q_INVOKABLE void showPrivateChatQuickReplyPFrame();
    Q_INVOKABLE bool showGuildInfoCard();
    Q_INVOKABLE bool closeGuildInfoCard();
    Q_INVOKABLE bool showFavorContextMenu();
    Q_INVOKABLE bool showShareContext();
    Q_INVOKABLE bool showReportContext(QVariantList uids);
    Q_INVOKABLE bool showSearchContext();
    // A web address goes through the client's downloader or HTTP cache; a local path is
    // shown only when it lies in the client's cache or the pages' file folders.
    Q_INVOKABLE void showPictureView(QString imageUrl);
    Q_INVOKABLE void showInformUserView(qreal uid, QVariantMap infos);
    Q_INVOKABLE bool showValidateCodeDlg();
    Q_INVOKABLE void showInformChannelChat(QVariantMap infos);
    // Opens for my own uid, else only when the user may be shown to me.
    Q_INVOKABLE void showMiniCard(qreal uid, uint sid, uint userRole, QString nickName,
                                  QVariantMap rc);
    Q_INVOKABLE void triggerInformUser(qreal uid, QString userName);
    Q_INVOKABLE void showSpeakedUsersView();
    // The speaking users first, then the page's uids not listed yet.
    Q_INVOKABLE void showReportContextEx(uint appId, QVariantList uids);
    Q_INVOKABLE quint32 getSpeakerVolume(qreal uid);
    // Volumes above 200 are ignored.
    Q_INVOKABLE void setSpeakerVolume(qreal uid, quint32 volume);

    // The diversion settings of the channel `topSid` (DiversionRequests).
    Q_INVOKABLE void requestSetDiversionWay(bool bAuto, bool bFixIntervalJump, quint32 topSid);
    Q_INVOKABLE void requestModifyAutoDiversionTime(quint32 topSid, quint32 second);
    Q_INVOKABLE void requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                    QString strStart, QString strEnd,
                                                    quint32 memValue);
    Q_INVOKABLE void requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                       QString strStart, QString strEnd);

private:
    // The channel connections, at the join and at every later one.
    void _initialize() override;
    QSharedPointer<LumoChannelLegacyMenu> _createMenu(const QString& name, const QVariantMap& info);
    // The user menus' context map; empty without the user list.
    QVariantMap _userMenuInfo(qreal uid, const QString& username, uint userRole) const;
    comptr<ILumoChannelWindow> _channelWindow() const;
    comptr<ILumoChannelSmile> _smile() const;
    static void _activateMainWindow(bool simulateClick);
    void _showPicture(const QString& imageKey, const QString& fileName);
    void _showMiniCard(uint64_t uid, const QRect& rect);
    // The quick-reply frame's and the guild card's notices.
    void _onQuickReply(QString text);
    void _onCtrlEnterSend(bool val);
    void _onEnterSend(bool val);
    void _onGuildJumpToUrl(QString tag, QString url);

    comptr<ILumoQuickReplyFrame> m_quickReplyFrame;
    comptr<ILumoQuickReplyFrame> m_privateQuickReplyFrame;
    QPointer<QWidget> m_searchWidget;
    QSharedPointer<LumoChannelLegacyMenu> m_currentMenu;
    std::unique_ptr<DiversionRequests> m_diversion;
    std::unique_ptr<GexFrameWindow> m_guildAnchor;
    bool m_busConnected = false;
};
