// The page object "CefConfig": the key/value settings of the web component's "h5.ini",
// offered to pages only by builds whose component version is a plain number
// (2100000000 and above). GUI thread only.
#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "kzbase/commgr.h"

class LumoCefConfig : public QObject {
    Q_OBJECT
public:
    // The version is the one the app's current root object shows; the parent's dynamic
    // property "CefConfig" is set to this object.
    LumoCefConfig(QObject* parent, IKZComRoot* root);
    // The same with the component's version text given.
    LumoCefConfig(QObject* parent, IKZComRoot* root, const QString& componentVersion);
    ~LumoCefConfig() override;

    // The object carrying one dynamic property per key; null for dotted versions. The
    // pointer is the only owner of the object, so a page's copy stays valid after this
    // object is gone.
    Q_INVOKABLE QSharedPointer<QObject> getConfigData();
    Q_INVOKABLE QString getVaule(QString strKey);

private:
    bool _hasConfig() const;
    void _loadConfig();

    comptr<IKZComRoot> m_root;
    QSharedPointer<QObject> m_data;
    quint64 m_componentVersion = 0;
};
