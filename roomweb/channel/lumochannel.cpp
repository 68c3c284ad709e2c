// The channel object: its children, translator, join-time initialisation and the
// client's channel signals. The page operations are in lumochannel_operations.cpp.
#include "roomweb/channel/lumochannel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaType>
#include <QTranslator>
#include <QVariant>
#include <initializer_list>

#include "client/channelservice.h"
#include "client/commonservice.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/channel/channelfunctions.h"
#include "roomweb/channel/lumochanneladmin.h"
#include "roomweb/channel/lumochannelaudio.h"
#include "roomweb/channel/lumochannelavatarlogo.h"
#include "roomweb/channel/lumochannelflower.h"
#include "roomweb/channel/lumochannelinformation.h"
#include "roomweb/channel/lumochannelipccopydata.h"
#include "roomweb/channel/lumochannelmaixlist.h"
#include "roomweb/channel/lumochannelmicrophone.h"
#include "roomweb/channel/lumochannelruler.h"
#include "roomweb/channel/lumochannelsetting.h"
#include "roomweb/channel/lumochanneltheme.h"
#include "roomweb/channel/lumochanneluser.h"
#include "roomweb/channel/lumoonaircard.h"
#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/channeltree/search/lumochannelusersearch.h"
#include "roomweb/core/boundary.h"
#include "roomweb/desktop/videoplayer/lumochannelmp4playermiscsrvstarter.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/lumochannelbulletin.h"
#include "roomweb/messaging/lumochannelmessage.h"

namespace {

// Each child goes into its shared pointer, which for a QObject also sets up Qt's tracking
// of it: guarded pointers that pages hold on it turn null when it is deleted.
template <typename T>
void make(QSharedPointer<T>& member, T* child) {
    member = QSharedPointer<T>(child);
}

}  // namespace

LumoChannel::LumoChannel(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {
    _createChildren();
    // The root declares "Channel" itself and answers it by the child's name, so the
    // dynamic property set here stays unset there.
    setObjectName(QStringLiteral("Channel"));
    if (parent)
        parent->setProperty("Channel", QVariant::fromValue<QObject*>(this));
    make(m_maixuList, new LumoChannelMaixList(this, comRoot));
    qRegisterMetaType<QPointer<LumoChannelLegacyUI>>("QPointer<LumoChannelLegacyUI>");
    qRegisterMetaType<QPointer<LumoChannelViews>>("QPointer<LumoChannelViews>");
    qRegisterMetaType<QPointer<LumoChannelMP4PlayerMiscsrvStarter>>(
        "QPointer<LumoChannelMP4PlayerMiscsrvStarter>");
    if (lumo::isChannelJoined())
        _init();
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenJoined", this,
                              "on_channelJoined");
    _loadTranslator();
}

// The translator goes first; then the children, the last made first, before the
// QObject base would delete those left (pages' guarded pointers to them read null).
LumoChannel::~LumoChannel() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.data());
    m_translator.reset();
    m_onAirCard.reset();
    m_setting.reset();
    m_maixuList.reset();
    m_treeNewView.reset();
    m_mp4Starter.reset();
    m_userSearch.reset();
    m_ipcCopydata.reset();
    m_avatarLogo.reset();
    m_flower.reset();
    m_theme.reset();
    m_ruler.reset();
    m_user.reset();
    m_views.reset();
    m_legacyUI.reset();
    m_information.reset();
    m_audio.reset();
    m_bulletin.reset();
    m_microphone.reset();
    m_admin.reset();
    m_message.reset();
    m_comRoot.reset();
}

// The order is the one pages and the children's own start-up rely on.
void LumoChannel::_createChildren() {
    IKZComRoot* root = m_comRoot.get();
    make(m_message, new LumoChannelMessage(this, root));
    make(m_admin, new LumoChannelAdmin(this, root));
    make(m_microphone, new LumoChannelMicrophone(this, root));
    make(m_bulletin, new LumoChannelBulletin(this, root));
    make(m_audio, new LumoChannelAudio(this, root));
    make(m_information, new LumoChannelInformation(this, root));
    make(m_legacyUI, new LumoChannelLegacyUI(this, root));
    make(m_views, new LumoChannelViews(this, root));
    make(m_user, new LumoChannelUser(this, root));
    make(m_ruler, new LumoChannelRuler(this, root));
    make(m_theme, new LumoChannelTheme(this, root));
    make(m_flower, new LumoChannelFlower(this, root));
    make(m_avatarLogo, new LumoChannelAvatarLogo(this, root));
    make(m_ipcCopydata, new LumoChannelIpcCopydata(this, root));
    make(m_userSearch, new LumoChannelUserSearch(this, root));
    make(m_mp4Starter, new LumoChannelMP4PlayerMiscsrvStarter(this, root));
    make(m_treeNewView, new LumoChannelTreeNewView(this));
    make(m_setting, new LumoChannelSetting(this));
    make(m_onAirCard, new LumoOnAirCard(this, root));
}

// Without the component information no translator is installed; a catalogue that does
// not load leaves an empty translator, which the application does not take.
void LumoChannel::_loadTranslator() {
    comptr<IKZComponentMiscInfo> info;
    if (!queryInterface(m_comRoot, info))
        return;
    const QString path =
        QString::fromStdWString(info->componentPath()) + QStringLiteral("lang/zh-CN.qm");
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.data());
    m_translator.reset(new QTranslator);
    m_translator->load(path, QString(), QString(), QString());
    QCoreApplication::installTranslator(m_translator.data());
}

QPointer<LumoChannelLegacyUI> LumoChannel::legacyUI() const {
    return m_legacyUI.data();
}

QPointer<LumoChannelViews> LumoChannel::views() const {
    return m_views.data();
}

QObject* LumoChannel::channelMessage() const {
    return m_message.data();
}

LumoChannelIpcCopydata* LumoChannel::ipcCopydata() const {
    return m_ipcCopydata.data();
}

// Runs once, also when the channel information is missing: a later join does not retry.
void LumoChannel::_init() {
    if (m_inited)
        return;
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(m_comRoot, lumo::service::kChannelService);
    if (info) {
        sigslotConnect(info->subSidChanged(), this, &LumoChannel::_onSubSidChanged);
        sigslotConnect(info->styleChanged(), this, &LumoChannel::_onStyleChanged);
        sigslotConnect(info->channelInfoChanged(), this, &LumoChannel::_onChannelInfoChanged);
        sigslotConnect(info->inChannelAlready(), this, &LumoChannel::_onInChannelAlready);
    }
    if (m_onAirCard)
        m_onAirCard->connectPhotoSignal();
    m_inited = true;
}

void LumoChannel::on_channelJoined(quint32 sid, QString, quint32 asid, quint32, quint32, QString,
                                   bool, int) {
    lumo::guarded("LumoChannel::on_channelJoined", [&] {
        _init();
        emit channelJoined(sid, asid);
    });
}

// Nothing in the system connects this; the flag is kept for the client's configuration.
void LumoChannel::on_configReadyNotify(std::map<std::string, std::string> configMap) {
    auto it = configMap.find("usenewmodel");
    if (it != configMap.end())
        m_useNewModel = QByteArray::fromStdString(it->second).trimmed().toLongLong() > 0;
}

void LumoChannel::_onSubSidChanged(uint32_t subSid) {
    lumo::guarded("LumoChannel::_onSubSidChanged", [&] { emit subSidChanged(subSid); });
}

// A style the names do not know tells pages nothing.
void LumoChannel::_onStyleChanged(uint32_t, uint32_t, int style) {
    lumo::guarded("LumoChannel::_onStyleChanged", [&] {
        const QString name = channelStyleName(style);
        if (!name.isEmpty())
            emit channelStyleChanged(name);
    });
}

// Only kind 2 names the channels whose information changed; the top channel's name is
// read again when it is among them.
void LumoChannel::_onChannelInfoChanged(int kind, IPropBagList* records, IUnk*) {
    lumo::guarded("LumoChannel::_onChannelInfoChanged", [&] {
        if (kind != 2 || !records)
            return;
        const uint32_t sid = currentSid();
        const uint32_t count = records->count();
        for (uint32_t i = 0; i < count; ++i) {
            comptr<IPropBagWrapper> record = records->record(i);
            if (!record || record->getUInt32(nameid::dwSid) != sid)
                continue;
            comptr<ILumoChannelInfomation> info = getServiceInterface<ILumoChannelInfomation>(
                m_comRoot, lumo::service::kChannelService);
            if (info)
                emit channelNameChanged(info->getName());
            return;
        }
    });
}

void LumoChannel::_onInChannelAlready(uint32_t sid, uint32_t subSid) {
    lumo::guarded("LumoChannel::_onInChannelAlready", [&] { emit inChannelAlready(sid, subSid); });
}
