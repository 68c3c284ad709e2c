/*
 * Passes pages' URLs to the client's URL-safety checker and re-emits each rating it reports as
 * urlCheckedArrived. checkUrl looks the checker up through the current app's component root,
 * connects its urlChecked signal at the first successful lookup, and sends the URL as a wide
 * string.
 */
#include "roomweb/pages/lumourlcheckstatus.h"

#include <QVariant>

#include "client/utilityservices.h"
#include "roomweb/core/boundary.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

LumoUrlCheckStatus::LumoUrlCheckStatus(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("UrlCheck"));
    if (parent)
        parent->setProperty("UrlCheck", QVariant::fromValue<QObject*>(this));
}

// The checker is let go first; the receiver base then ends the connection.
LumoUrlCheckStatus::~LumoUrlCheckStatus() = default;

// A failed lookup is tried again at the next check.
void LumoUrlCheckStatus::checkUrl(QString url) {
    lumo::AppContext* app = lumo::AppContext::current();
    comptr<IKZComRoot> root = app ? app->comRoot() : comptr<IKZComRoot>();
    // Without an app or its root the URL is dropped unchecked and nothing is emitted for it.
    if (!root)
        return;
    if (!m_urlChecker) {
        m_urlChecker =
            getServiceInterface<ILumoCheckUrlStatus>(root, lumo::service::kCommonService);
        if (m_urlChecker)
            sigslotConnect(m_urlChecker->urlChecked(), this, &LumoUrlCheckStatus::_on_urlChecked);
    }
    if (m_urlChecker)
        m_urlChecker->checkUrl(url.toStdWString());
}

void LumoUrlCheckStatus::_on_urlChecked(const QString& url, int status) {
    lumo::guarded("LumoUrlCheckStatus::_on_urlChecked",
                  [&] { emit urlCheckedArrived(url, status); });
}
