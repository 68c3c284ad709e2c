// The client's component store ("com.lumo.comstore"): installed components such as the
// channel templates, and the loading of template packages.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "kzbase/unk.h"

// A running install or load of a component. Its class declares the signals
//     install_status(const QString& name, int step, int total, int current)
//     install_complete(const QString& name, int code, const QString& instPath)
// emitted on the GUI thread as the install goes on and when it ends (a code from 2001 on
// is a failure).
class ILumoComStoreTask : public QObject, public IUnk {
protected:
    ~ILumoComStoreTask() override = default;
};
KZ_INTERFACE_ID(ILumoComStoreTask)
typedef comptr<ILumoComStoreTask> ILumoComStoreTaskPtr;

class IKZComStore : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    // slot 17: the data folder of the component of that name (client narrow text).
    virtual void getComponentDataPath(const std::string& componentName, std::wstring& path) = 0;
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    KZ_UNUSED_SLOT(20)
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    // slot 24: the installed version of the component; 0xFFFFFFFF when not installed.
    virtual uint32_t getComponentVersion(uint32_t componentId) = 0;
    // slot 25: the folder of the installed component of that name, ending with a
    // separator; empty when it is not installed.
    virtual std::wstring getInstalledComponentPath(const char* componentName) = 0;

protected:
    ~IKZComStore() = default;
};
KZ_INTERFACE_ID(IKZComStore)

// Asked of the component store. The store's class declares the signals
//     componentLoading(QString name, quint32 id, ILumoTemplateSupport::Stage stage,
//                      ILumoComStoreTaskPtr task)
//     templateDependsLoad(QString name, quint32 id, int curr, int total,
//                         ILumoTemplateSupport::Stage stage)
// emitted on the GUI thread as a template package loads and as the components it depends
// on load (curr of total); a receiver that keeps the task keeps its own reference.
class ILumoTemplateSupport : public QObject, public IUnk {
public:
    enum Stage { Downloading = 0, Loaded = 1, Failed = 2 };

protected:
    ~ILumoTemplateSupport() override = default;
};
KZ_INTERFACE_ID(ILumoTemplateSupport)
