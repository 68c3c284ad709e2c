// Interfaces of the client's common service ("com.lumo.commonservice") and of the
// component root itself.
#pragma once

#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <string>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class QObject;

class ILumoAuthentication : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    virtual uint64_t myUid() = 0;  // slot 11: 0 before login
    KZ_UNUSED_SLOT(12)
    virtual int64_t serverTime() = 0;  // slot 13: seconds since 1970 on the server's clock
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    virtual int loginType() = 0;  // slot 17: how the own user logged in

protected:
    ~ILumoAuthentication() = default;
};
KZ_INTERFACE_ID(ILumoAuthentication)

class ILumoConfig : public IUnk {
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
    virtual std::wstring getText(const wchar_t* key) = 0;  // slot 14: empty when unset

protected:
    ~ILumoConfig() = default;
};
KZ_INTERFACE_ID(ILumoConfig)

// Official accounts of the client's operator.
class ILumoCheckOfficialUser : public IUnk {
public:
    virtual bool isOfficialUid(uint64_t uid) = 0;        // slot 4
    virtual bool isOfficialNumber(uint64_t number) = 0;  // slot 5: a public user number

protected:
    ~ILumoCheckOfficialUser() = default;
};
KZ_INTERFACE_ID(ILumoCheckOfficialUser)

// Named events and late-bound calls by name.
class ILumoDebusHelper : public IUnk {
public:
    // slot 4: the late-bound call of `method` of `iface` on `service`; its answer, null
    // when nothing answers.
    virtual QVariant invoke(const char* service, const char* iface, const char* method,
                            QVariantList args) = 0;
    // slot 5: when `event` of `service` fires, the client invokes the receiver's slot of
    // that bare name on the GUI thread, with all of the event's arguments or none. The
    // receiver is held weakly; nothing unsubscribes.
    virtual bool subscribe(const char* service, const char* event, QObject* receiver,
                           const char* slot) = 0;

protected:
    ~ILumoDebusHelper() = default;
};
KZ_INTERFACE_ID(ILumoDebusHelper)

// Facts about the web component, asked of the component root itself.
class IKZComponentMiscInfo : public IUnk {
public:
    virtual std::wstring componentPath() = 0;  // slot 4: the component's version folder
    KZ_UNUSED_SLOT(5)
    virtual std::wstring componentDir() = 0;  // slot 6: the component's folder
    // slot 7: the component's version number (the name of its version folder).
    virtual uint32_t versionNumber() = 0;

protected:
    ~IKZComponentMiscInfo() = default;
};
KZ_INTERFACE_ID(IKZComponentMiscInfo)

// The version of the client's component SDK, asked of the component root itself.
class IKZSdkVersion : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    virtual uint32_t sdkMajor() = 0;  // slot 7
    virtual uint32_t sdkMinor() = 0;  // slot 8
    virtual uint32_t sdkBuild() = 0;  // slot 9

protected:
    ~IKZSdkVersion() = default;
};
KZ_INTERFACE_ID(IKZSdkVersion)

class IPropBagWrapper;

// The own user's list of channels ("com.lumo.commonservice").
class ILumoChannelListInfo : public IUnk {
public:
    virtual bool isFavorite(uint32_t sid) = 0;  // slot 4
    // A channel was added to or removed from the favourites (its bag, alive for the call).
    virtual sigslot::signal1<IPropBagWrapper*>& favoriteAdded() = 0;    // slot 5
    virtual sigslot::signal1<IPropBagWrapper*>& favoriteRemoved() = 0;  // slot 6

protected:
    ~ILumoChannelListInfo() = default;
};
KZ_INTERFACE_ID(ILumoChannelListInfo)
