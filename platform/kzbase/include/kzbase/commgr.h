// The client's component manager and component root: services looked up by their
// dotted name.
#pragma once

#include <string>

#include "kzbase/unk.h"

// The process's component manager. Not an interface of its own: it is never counted.
class IKZComMgr {
public:
    KZ_UNUSED_SLOT(0)
    KZ_UNUSED_SLOT(1)
    // slot 2: the service, or null.
    virtual void getServiceByName(const std::string& name, comptr<IUnk>& out) = 0;
    KZ_UNUSED_SLOT(3)
    // slot 4: 0 when found; *out then carries a reference for the caller.
    virtual int queryService(const char* name, int flags, IUnk** out) = 0;
    // slot 5: the service, or null.
    virtual void getService(const char* name, comptr<IUnk>& out) = 0;

protected:
    ~IKZComMgr() = default;
};

// The component root that the web-component library hands to plug-ins. It answers the
// same service lookups as the manager (slots 4 and 5) and its own interfaces by query.
class IKZComRoot : public IUnk {
public:
    // slot 4
    virtual int queryService(const char* name, int flags, IUnk** out) = 0;
    // slot 5
    virtual void getService(const char* name, comptr<IUnk>& out) = 0;

protected:
    ~IKZComRoot() = default;
};

// Never null: without a client there is a manager that finds nothing.
IKZComMgr* comMgr();

// A new instance of the component named `componentId`; *out carries a reference for the
// caller. Aggregation is not supported: `outer` must be null.
bool coCreateComInstance(const char* componentId, IUnk* outer, IUnk** out);
