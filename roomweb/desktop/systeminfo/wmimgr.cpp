/*
 * Runs WQL "select * from" queries against WMI and hands each returned object to a callback that
 * copies properties into hardware records. Each query holds one mutex for its whole run. Within
 * it, the query initializes COM and process security, connects a locator to the requested
 * namespace, sets the proxy blanket and enumerates rows. It then releases everything and
 * uninitializes COM, so no connection outlives a call. Bstr and Property own a BSTR and a VARIANT,
 * freeing them when they leave scope. The query methods read the computer system, processor,
 * desktop monitor, physical memory, video controller and physical disk classes, and most fill only
 * the fields whose property came back as text or as a small integer.
 */
#include "roomweb/desktop/systeminfo/wmimgr.h"

#include <wbemidl.h>

#include <QMutexLocker>
#include <string>
#include <utility>

#include "roomweb/core/logrecord.h"

namespace {

const char kTag[] = "Hardware";
const wchar_t kCimv2[] = L"ROOT\\CIMV2";
const wchar_t kStorage[] = L"ROOT\\microsoft\\windows\\storage";

// An automation string owned for the length of a call.
class Bstr {
public:
    // Freed with SysFreeString, which accepts a null string.
    explicit Bstr(const wchar_t* text) : m_text(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

// A property's value, cleared when it goes.
class Property {
public:
    Property(IWbemClassObject* object, const wchar_t* name) {
        VariantInit(&m_value);
        // VariantInit comes first, so the destructor's VariantClear is valid even when Get fails;
        // m_read records whether Get succeeded.
        m_read = SUCCEEDED(object->Get(name, 0, &m_value, nullptr, nullptr));
    }
    ~Property() { VariantClear(&m_value); }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // A property with no value comes back as another variant type (for example VT_NULL) and reads
    // as not text.
    bool isText() const { return m_read && m_value.vt == VT_BSTR && m_value.bstrVal; }
    QString text() const {
        // The length comes from SysStringLen, so embedded nulls are kept.
        return isText()
                   ? QString::fromWCharArray(m_value.bstrVal, int(SysStringLen(m_value.bstrVal)))
                   : QString();
    }
    // An integer of 32 bits or less; a value of another kind is not one.
    bool number(quint32& out) const {
        if (!m_read)
            return false;
        switch (m_value.vt) {
            case VT_I4:
            case VT_UI4:
            case VT_INT:
            case VT_UINT:
                // These types share storage in the union; a negative VT_I4 reads as a large
                // unsigned value, so -1 becomes 0xFFFFFFFF.
                out = quint32(m_value.ulVal);
                return true;
            case VT_I2:
            case VT_UI2:
                // 16-bit values are zero-extended.
                out = m_value.uiVal;
                return true;
            case VT_UI1:
                out = m_value.bVal;
                return true;
            default:
                return false;
        }
    }
    bool isI4() const { return m_read && m_value.vt == VT_I4; }
    // A missing or non-VT_I4 value gives 0, the same as a stored 0.
    qint32 i4() const { return isI4() ? m_value.lVal : 0; }

private:
    VARIANT m_value;
    bool m_read = false;
};

template <typename T>
void release(T*& object) {
    if (object)
        std::exchange(object, nullptr)->Release();
}

}  // namespace

CWmiMgr* CWmiMgr::instance() {
    // One process-wide manager; its mutex orders queries from all threads.
    static CWmiMgr manager;
    return &manager;
}

bool CWmiMgr::init(const wchar_t* wmiNamespace) {
    HRESULT hr = E_FAIL;
    try {
        // Only S_OK sets the flag, and only with the flag set does uninit call CoUninitialize.
        m_comInitialized = CoInitialize(nullptr) == S_OK;
        hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        // Security can be set only once per process; since init runs for every query, a later
        // call's RPC_E_TOO_LATE counts as success.
        if (hr == RPC_E_TOO_LATE)
            hr = S_OK;
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWbemLocator, reinterpret_cast<LPVOID*>(&m_locator));
        if (SUCCEEDED(hr)) {
            const Bstr resource(wmiNamespace);
            // Null user and password connect with the current credentials.
            hr = m_locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                          &m_services);
        }
        if (SUCCEEDED(hr))
            hr = CoSetProxyBlanket(m_services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                   RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                   EOAC_NONE);
    } catch (...) {
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr))
        return true;
    LUMO_LOG(kTag, 1) << "init wmi failed hr:" << long(hr);
    // uninit releases whatever part was created, so a failed init holds nothing.
    uninit();
    return false;
}

void CWmiMgr::uninit() {
    release(m_services);
    release(m_locator);
    if (std::exchange(m_comInitialized, false))
        CoUninitialize();
}

bool CWmiMgr::_query(const wchar_t* wmiNamespace, const wchar_t* wmiClass, bool firstOnly,
                     const std::function<void(IWbemClassObject*)>& row) {
    QMutexLocker lock(&m_mutex);
    if (!init(wmiNamespace))
        return false;
    const Bstr language(L"WQL");
    // For example, "select * from Win32_Processor".
    const Bstr query((std::wstring(L"select * from ") + wmiClass).c_str());
    IEnumWbemClassObject* rows = nullptr;
    if (SUCCEEDED(m_services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY, nullptr, &rows)) &&
        rows) {
        rows->Reset();
        for (;;) {
            IWbemClassObject* object = nullptr;
            ULONG returned = 0;
            // Takes one object per call and waits without limit. It ends on failure, or when no
            // object comes back.
            if (FAILED(rows->Next(WBEM_INFINITE, 1, &object, &returned)) || returned == 0 ||
                !object)
                break;
            row(object);
            object->Release();
            // For single-instance classes only the first row is read.
            if (firstOnly)
                break;
        }
        rows->Release();
    }
    // The result is true whenever init succeeded, whether or not the query returned rows.
    uninit();
    return true;
}

bool CWmiMgr::queryComputerSystem(ComputerInfo& computer) {
    return _query(kCimv2, L"Win32_ComputerSystem", true, [&](IWbemClassObject* o) {
        const Property name(o, L"Name"), vendor(o, L"Manufacturer"), model(o, L"Model");
        if (name.isText())
            computer.name = name.text();
        if (vendor.isText())
            computer.vendor = vendor.text();
        if (model.isText())
            computer.model = model.text();
    });
}

bool CWmiMgr::queryProcessor(ProcessorInfo& processor) {
    return _query(kCimv2, L"Win32_Processor", true, [&](IWbemClassObject* o) {
        const Property name(o, L"Name");
        if (name.isText())
            processor.name = name.text();
        // number leaves a field unchanged when the property is not a small integer.
        Property(o, L"NumberOfCores").number(processor.cores);
        Property(o, L"NumberOfLogicalProcessors").number(processor.logicalProcessors);
        Property(o, L"MaxClockSpeed").number(processor.maxClockSpeed);
    });
}

bool CWmiMgr::queryDesktopMonitors(QVector<DisplayInfo>& displays) {
    return _query(kCimv2, L"Win32_DesktopMonitor", false, [&](IWbemClassObject* o) {
        const Property name(o, L"Name"), vendor(o, L"MonitorManufacturer");
        // A monitor is listed only when it has a name; a vendor that is not text becomes empty.
        if (name.isText())
            displays.append({name.text(), vendor.text()});
    });
}

bool CWmiMgr::queryPhysicalMemory(MemoryInfo& memory) {
    // The first depth read sets the minimum, and later rows can only lower it: depths 2, 1, 2 give
    // 1.
    bool interleaveSeen = false;
    return _query(kCimv2, L"Win32_PhysicalMemory", false, [&](IWbemClassObject* o) {
        const Property capacity(o, L"Capacity");
        bool parsed = false;
        // Capacity is parsed from text and shifted down to MiB: 8589934592 bytes give 8192. Sizes
        // add up across modules.
        const quint64 bytes = capacity.text().toULongLong(&parsed);
        if (parsed)
            memory.size += quint32(bytes >> 20);
        quint32 value = 0;
        if (Property(o, L"MemoryType").number(value)) {
            // Only the low 16 bits are kept. When memoryTypeName returns an empty name, the
            // earlier typeName stays. Type, speed and vendor come from the last row that has them.
            memory.type = value & 0xFFFF;
            const QString name = memoryTypeName(memory.type);
            if (!name.isEmpty())
                memory.typeName = name;
        }
        if (Property(o, L"Speed").number(value))
            memory.clockSpeed = value & 0xFFFF;
        const Property vendor(o, L"Manufacturer");
        if (vendor.isText())
            memory.vendor = vendor.text();
        if (Property(o, L"InterleaveDataDepth").number(value)) {
            const qint32 depth = qint32(value);
            memory.interleaveMin = interleaveSeen ? qMin(memory.interleaveMin, depth) : depth;
            interleaveSeen = true;
        }
    });
}

bool CWmiMgr::queryGpuInfos(QVector<GpuInfo>& gpus) {
    return _query(kCimv2, L"Win32_VideoController", false, [&](IWbemClassObject* o) {
        GpuInfo gpu;
        const Property name(o, L"Name");
        if (name.isText()) {
            gpu.name = name.text();
            LUMO_LOG(kTag, 1) << "Name : " << gpu.name;
            gpu.brand = gpuBrandByName(gpu.name);
            // AdapterCompatibility is consulted only when the name gives GpuInfo::None.
            if (gpu.brand == GpuInfo::None) {
                const Property maker(o, L"AdapterCompatibility");
                if (maker.isText()) {
                    LUMO_LOG(kTag, 1) << "AdapterCompatibility : " << maker.text();
                    gpu.brand = gpuBrandByMaker(maker.text());
                }
            }
        }
        quint32 bytes = 0;
        // AdapterRAM is read as at most 32 bits, then shifted to MiB: 4294967295 gives 4095.
        if (Property(o, L"AdapterRAM").number(bytes))
            gpu.memorySize = bytes >> 20;
        // A controller is appended even without a name, with its brand left as constructed.
        gpus.append(gpu);
    });
}

bool CWmiMgr::queryPhysicalDisks(QVector<StorageInfo>& storages) {
    return _query(kStorage, L"MSFT_PhysicalDisk", false, [&](IWbemClassObject* o) {
        const Property name(o, L"FriendlyName"), id(o, L"DeviceId");
        // Missing text fields become empty, and missing integers become 0.
        storages.append({name.text(), id.text(), Property(o, L"HealthStatus").i4(),
                         Property(o, L"SpindleSpeed").i4(), Property(o, L"MediaType").i4()});
    });
}
