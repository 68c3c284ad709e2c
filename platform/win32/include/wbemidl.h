// WMI, as far as the system queries it: a locator connects to a namespace, whose
// services run a WQL query "select * from <class>"; the enumerator hands out one class
// object per row, and each object answers its properties as VARIANTs.
//
// The classes and their sources: Win32_ComputerSystem (the host name and
// /sys/class/dmi/id), Win32_Processor (one row per physical processor of /proc/cpuinfo,
// with cpufreq's maximum), Win32_DesktopMonitor, Win32_PhysicalMemory and
// Win32_VideoController (no rows: no honest unprivileged source) in "ROOT\CIMV2";
// MSFT_PhysicalDisk (/sys/block) in "ROOT\microsoft\windows\storage". Tests set the rows
// of any class (win32/testing.h, section "COM and WMI").
#pragma once

#include <oleauto.h>

typedef LONG CIMTYPE;
struct IWbemContext;

#define WBEM_S_NO_ERROR ((HRESULT)0)
#define WBEM_S_FALSE ((HRESULT)1)
#define WBEM_E_FAILED ((HRESULT)0x80041001L)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002L)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008L)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100EL)
#define WBEM_E_INVALID_CLASS ((HRESULT)0x80041010L)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017L)
#define WBEM_E_INVALID_QUERY_TYPE ((HRESULT)0x80041018L)
#define WBEM_FLAG_RETURN_IMMEDIATELY 0x10
#define WBEM_FLAG_FORWARD_ONLY 0x20
#define WBEM_INFINITE (-1)

struct IWbemClassObject : IUnknown {
    // The property's value (VT_NULL when the row has none to give); WBEM_E_NOT_FOUND for
    // a property the class lacks. Partly emulated: `type` and `flavor` are set to 0.
    virtual HRESULT Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;

protected:
    ~IWbemClassObject() = default;
};

struct IEnumWbemClassObject : IUnknown {
    virtual HRESULT Reset() = 0;
    // Up to `count` objects: WBEM_S_NO_ERROR when all were given, WBEM_S_FALSE when fewer.
    // Partly emulated: the rows are there at once, so the time-out is not looked at.
    virtual HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                         ULONG* returned) = 0;

protected:
    ~IEnumWbemClassObject() = default;
};

struct IWbemServices : IUnknown {
    // Language "WQL" and a query "select * from <class>" (keywords in any case).
    virtual HRESULT ExecQuery(const BSTR language, const BSTR query, LONG flags,
                              IWbemContext* context, IEnumWbemClassObject** enumerator) = 0;

protected:
    ~IWbemServices() = default;
};

struct IWbemLocator : IUnknown {
    // Partly emulated: the local machine only; user, password, locale, flags and
    // authority are not looked at.
    virtual HRESULT ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                                  const BSTR locale, LONG securityFlags, const BSTR authority,
                                  IWbemContext* context, IWbemServices** services) = 0;

protected:
    ~IWbemLocator() = default;
};

extern "C" {
extern const CLSID CLSID_WbemAdministrativeLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IEnumWbemClassObject;
extern const IID IID_IWbemClassObject;
}
