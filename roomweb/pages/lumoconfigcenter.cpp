/*
 * Gives pages the client's configuration centre. Each call looks up the centre's service interface
 * again through the COM root, so a missing service gives false or an empty text instead of
 * failing. Keys go out through the client text conversion and values come back through it. The
 * centre's single ready notice is relayed as a QMap signal.
 */
#include "roomweb/pages/lumoconfigcenter.h"

#include "client/configcenter.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/host/comservice.h"

LumoConfigCenter::LumoConfigCenter(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {
    // The notice's map travels to pages through the meta-type system.
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    setObjectName(QStringLiteral("ConfigCenter"));
    if (parent)
        parent->setProperty("ConfigCenter", QVariant::fromValue<QObject*>(this));
    // Connected only when the service exists at construction; a centre that appears later is not
    // connected by this object.
    auto center = getServiceInterface<ILumoConfigCenter>(m_comRoot, lumo::service::kCommonService);
    if (center) {
        center->connectSignal(SIGNAL(configReadyNotify(const std::map<std::string, std::string>&)),
                              this,
                              SLOT(on_configReadyNotify(const std::map<std::string, std::string>&)),
                              Qt::UniqueConnection);
    }
}

LumoConfigCenter::~LumoConfigCenter() = default;

bool LumoConfigCenter::isReady() {
    auto center = getServiceInterface<ILumoConfigCenter>(m_comRoot, lumo::service::kCommonService);
    return center && center->isReady();
}

QString LumoConfigCenter::getVaule(QString strKey) {
    auto center = getServiceInterface<ILumoConfigCenter>(m_comRoot, lumo::service::kCommonService);
    std::string value;
    // A missing centre and a failed lookup both give an empty QString, as does a stored empty
    // value, so a caller cannot tell them apart.
    if (!center || !center->getValue(lumo::toClientText(strKey).c_str(), value))
        return QString();
    return lumo::fromClientText(value);
}

QString LumoConfigCenter::getSourceJsData() {
    auto center = getServiceInterface<ILumoConfigCenter>(m_comRoot, lumo::service::kCommonService);
    return center ? QString::fromStdString(center->getSourceJsData()) : QString();
}

void LumoConfigCenter::on_configReadyNotify(const std::map<std::string, std::string>& config) {
    lumo::guarded("LumoConfigCenter::on_configReadyNotify", [&] {
        QMap<QString, QString> configMap;
        for (const auto& [key, value] : config)
            configMap.insert(lumo::fromClientText(key), lumo::fromClientText(value));
        emit configReadyNotify(configMap);
    });
}
