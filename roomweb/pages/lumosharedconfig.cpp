/*
 * Gives pages the client's share-dialog contents and opens share links through the client. Each
 * call looks up the client's shared-config service on the kept root. getData and the ready notice
 * both convert the client's SharedContent map through toVariantMap, so pages receive plain variant
 * maps keyed by share key. The constructor connects the client's ready signal to
 * on_configReadyNotify, which re-emits the converted map. When the service is missing, isReady
 * answers false, getData an empty map, and openLink does nothing.
 */
#include "roomweb/pages/lumosharedconfig.h"

#include <QVariantList>

#include "roomweb/core/boundary.h"
#include "roomweb/host/comservice.h"

namespace {

// Converts every entry and keeps its own share key, so an empty input gives an empty map.
QMap<QString, QVariant> toVariantMaps(const QMap<QString, SharedContent>& contents) {
    QMap<QString, QVariant> out;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        out.insert(it.key(), LumoSharedConfig::toVariantMap(it.value()));
    return out;
}

}  // namespace

LumoSharedConfig::LumoSharedConfig(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("SharedConfig"));
    if (parent)
        parent->setProperty("SharedConfig", QVariant::fromValue<QObject*>(this));
    auto config = getServiceInterface<ILumoSharedConfig>(m_comRoot, lumo::service::kCommonService);
    if (config) {
        // UniqueConnection keeps a second connect of the same signal and slot pair from delivering
        // each ready notice twice.
        config->connectSignal(SIGNAL(configReadyNotify(const QMap<QString, SharedContent>&)), this,
                              SLOT(on_configReadyNotify(const QMap<QString, SharedContent>&)),
                              Qt::UniqueConnection);
    }
}

LumoSharedConfig::~LumoSharedConfig() = default;

QVariantMap LumoSharedConfig::toVariantMap(const SharedContent& content) {
    QVariantList shareWay;
    // Each int share way becomes its own QVariant, so the list reaches pages as an array. When the
    // content has no ways, the list is empty but the key is still present.
    for (int way : content.shareWay)
        shareWay << way;
    return {{QStringLiteral("img"), content.img},
            {QStringLiteral("title"), content.title},
            {QStringLiteral("text"), content.text},
            {QStringLiteral("bizName"), content.bizName},
            {QStringLiteral("jumpUrl"), content.jumpUrl},
            {QStringLiteral("recognitionUrl"), content.recognitionUrl},
            {QStringLiteral("shareWay"), shareWay},
            {QStringLiteral("type"), content.type}};
}

bool LumoSharedConfig::isReady() {
    auto config = getServiceInterface<ILumoSharedConfig>(m_comRoot, lumo::service::kCommonService);
    return config && config->isReady();
}

QMap<QString, QVariant> LumoSharedConfig::getData() {
    auto config = getServiceInterface<ILumoSharedConfig>(m_comRoot, lumo::service::kCommonService);
    return config ? toVariantMaps(config->getData()) : QMap<QString, QVariant>();
}

void LumoSharedConfig::openLink(QString jumpUrl) {
    auto links = getServiceInterface<ILumoLinkHandler>(m_comRoot, lumo::service::kCommonService);
    if (links)
        links->openLink(jumpUrl, jumpUrl.startsWith(QLatin1String("lumo://")));
}

void LumoSharedConfig::on_configReadyNotify(const QMap<QString, SharedContent>& configMap) {
    lumo::guarded("LumoSharedConfig::on_configReadyNotify",
                  [&] { emit configReadyNotify(toVariantMaps(configMap)); });
}
