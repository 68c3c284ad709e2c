// The Utility object's construction and its thin members: one client call each, with
// the table's default when the app, its root, the service or the interface is missing.
#include "roomweb/pages/lumoutilityapi.h"

#include <windows.h>

#include <QVariant>

#include "client/channelservice.h"
#include "client/commonservice.h"
#include "client/comstore.h"
#include "client/sharedconfig.h"
#include "client/utilityservices.h"
#include "kzutility/appdatapath.h"
#include "kzutility/minfo.h"
#include "kzutility/system.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/pages/lumokzsettings.h"
#include "roomweb/pages/lumoutilityapi_p.h"

using namespace utility_detail;

namespace {

// What curComVer answers without the component store: all bits set, so it differs from a version
// of 0.
constexpr quint32 kNoComponentVersion = 0xFFFFFFFFu;

}  // namespace

LumoUtilityApi::LumoUtilityApi(QObject* parent)
    : QObject(parent), m_identity(lumo::nextCounterValue()) {
    setObjectName(QStringLiteral("Utility"));
    if (parent)
        parent->setProperty("Utility", QVariant::fromValue<QObject*>(this));

    // Connected only when the interface exists now; if the service appears later, its replies
    // never reach this object.
    if (auto query = clientInterface<ILumoImQueryUserInfo>(lumo::service::kCommonService))
        sigslotConnect(query->userInfoReplied(), this, &LumoUtilityApi::_on_userInfoReplied);

    // The notifier belongs to the root, beside this object; without a parent nothing
    // else would delete it.
    auto notifier = std::make_unique<LumoKzSettings>(parent);
    // Taken before ownership moves; the QPointer turns null if the parent deletes the notifier
    // first.
    m_settingsNotifier = notifier.get();
    // With a parent, the parent deletes it, so the unique_ptr gives it up; keeping it as well
    // would delete it twice.
    if (parent)
        notifier.release();
    else
        m_ownedSettingsNotifier = std::move(notifier);
    // Signal to signal: each tag change of the notifier is re-emitted unchanged as this object's
    // registerSettingTagChanged.
    connect(m_settingsNotifier.data(), &LumoKzSettings::registerSettingTagChanged, this,
            &LumoUtilityApi::registerSettingTagChanged);
}

// What still waits ends first; then the hot keys go (each withdraws its registration),
// the lock last.
LumoUtilityApi::~LumoUtilityApi() {
    // The body runs before any member is destroyed, so the pending futures and the lock still
    // exist here.
    _endTransfers();
}

// ---- Thin members ----------------------------------------------------------------------

void LumoUtilityApi::openLink(QString url, bool needLogin) {
    if (auto links = clientInterface<ILumoLinkHandler>(lumo::service::kCommonService))
        links->openLink(url, needLogin);
}

quint32 LumoUtilityApi::getFromId() {
    auto config = clientInterface<ILumoConfig>(lumo::service::kCommonService);
    if (!config)
        return 0;
    quint32 fromId = 0;
    // 0 both without the config and when parseDecimal rejects the text, so a FromId of 0 cannot be
    // told from a failure.
    return lumo::parseDecimal(QString::fromStdWString(config->getText(L"FromId")), fromId) ? fromId
                                                                                           : 0;
}

quint32 LumoUtilityApi::getCurrentSubChannelId() {
    auto channel = clientInterface<ILumoChannelInfomation>(lumo::service::kChannelService);
    return channel ? channel->getSubSid() : 0;
}

bool LumoUtilityApi::isModuleLoaded(QString dll) {
    // Only asks about modules already loaded in this process; nothing is loaded and no reference
    // is taken.
    return GetModuleHandleW(dll.toStdWString().c_str()) != nullptr;
}

QString LumoUtilityApi::componentDataPath(QString componentName) {
    auto store = clientInterface<IKZComStore>(lumo::service::kComStore);
    if (!store)
        return QString();
    std::wstring path;
    // The store's result is not checked: the path stays empty unless the store fills it.
    store->getComponentDataPath(lumo::toClientText(componentName), path);
    return QString::fromStdWString(path);
}

void LumoUtilityApi::showUserInfoFrame(qreal uid) {
    auto frames = clientInterface<ILumoUserInfoFrameManagerEx>(lumo::service::kCommonService);
    if (frames)
        frames->showUserInfoFrame(lumo::uidFromPage(uid), 0);
}

// The text's bytes in the client's code page, read back as UTF-8: what pages got when
// the two coincided.
QString LumoUtilityApi::stdToUtf8(QString str) {
    return QString::fromStdString(lumo::toClientText(str));
}

QString LumoUtilityApi::getMac() {
    return lumo::fromClientText(kzutility::minfo::getMacInfo());
}

QString LumoUtilityApi::getQuarnVersion() {
    lumo::AppContext* app = lumo::AppContext::current();
    return app ? app->rootText() : QString();
}

QString LumoUtilityApi::getQuarnName() {
    return lumo::AppContext::componentName();
}

QString LumoUtilityApi::getBusinessPath() {
    return QString::fromStdWString(AppDataPath::GetBusinessPath());
}

QVariantMap LumoUtilityApi::getSystemInfo() {
    MEMORYSTATUSEX memory{};
    // dwLength must be set before the call; on failure phys reports 0.
    memory.dwLength = sizeof memory;
    const quint64 physical = GlobalMemoryStatusEx(&memory) ? memory.ullTotalPhys : 0;
    // phys is the total physical memory in bytes, for example 17179869184 for 16 GiB.
    return {{QStringLiteral("cpuname"), QString::fromStdWString(kzutility::system::getCPUName())},
            {QStringLiteral("cpucore"), quint32(kzutility::system::getCoreNumber())},
            {QStringLiteral("phys"), physical}};
}

void LumoUtilityApi::sendAntiReportReq() {
    if (auto anti = clientInterface<IKzInnerAntiCom2>(lumo::service::kCommonService))
        anti->sendReportRequest();
}

quint32 LumoUtilityApi::getLevelFromPoints(quint32 points) {
    auto utility = clientInterface<ILumoUtility>(lumo::service::kCommonService);
    return utility ? utility->levelFromPoints(points) : 0;
}

int LumoUtilityApi::getLevelIconIndeFromPoints(quint32 points) {
    // The index is derived from the level, so without the utility interface it is
    // levelIconIndex(0).
    return levelIconIndex(getLevelFromPoints(points));
}

QVariantMap LumoUtilityApi::getClientRect(quint32 hwnd) {
    RECT rect{};
    // The number is widened through uintptr_t to a handle; a failed call, for example for a closed
    // window, answers all four values as 0.
    if (!GetClientRect(reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd)), &rect))
        rect = RECT{};
    return {{QStringLiteral("left"), int(rect.left)},
            {QStringLiteral("top"), int(rect.top)},
            {QStringLiteral("right"), int(rect.right)},
            {QStringLiteral("bottom"), int(rect.bottom)}};
}

// Asked of the component manager, so that it answers without an app.
quint32 LumoUtilityApi::curComVer(quint32 comId) {
    auto store = getComService<IKZComStore>(lumo::service::kComStore);
    return store ? store->getComponentVersion(comId) : kNoComponentVersion;
}
