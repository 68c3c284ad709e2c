// WMI over the machine's /proc and /sys (or the rows tests set): a locator, the services
// of a namespace, enumerators over the rows of one class, and class objects.
#include <wbemidl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "apicalls.h"
#include "com.h"
#include "resets.h"
#include "sysfiles.h"
#include "wide.h"
#include "win32/testing.h"

using win32::testing::WmiRow;
using win32::testing::WmiStep;
using win32::testing::WmiValue;

extern "C" {
// The interface and class identifiers that QueryInterface and the locator factory compare against.
const CLSID CLSID_WbemAdministrativeLocator = {
    0xCB8555CC, 0x9128, 0x11D1, {0xAD, 0x9B, 0x00, 0xC0, 0x4F, 0xD8, 0xFD, 0xFF}};
const IID IID_IWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemServices = {
    0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
const IID IID_IEnumWbemClassObject = {
    0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IWbemClassObject = {
    0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
}

namespace {

// Kept lower-case, as requested namespaces are lowered before every comparison.
const char kCimv2[] = "root\\cimv2";
const char kStorage[] = "root\\microsoft\\windows\\storage";

struct WmiState {
    std::mutex mutex;
    // Rows a test set for a class replace the machine's rows for it until resetWmi.
    std::map<std::string, std::vector<WmiRow>> rows;  // by lower-case class name
    std::set<WmiStep> failing;
};

WmiState& wmi() {
    static auto* s = new WmiState;
    return *s;
}

// Counts every Object alive, for liveWmiObjects to report.
std::atomic<int> g_liveObjects{0};

std::string lower(std::string text) {
    // ASCII lower case; the cast to unsigned char keeps bytes above 0x7F valid input to tolower.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips surrounding blanks and line ends: "  Host\n" gives "Host"; a text of only blanks gives
// "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A text of the machine as a row value: VT_NULL when the file is missing or empty.
WmiValue fileText(const std::string& path) {
    std::string content;
    if (!win32::detail::readSystemFile(path, content) || trimmed(content).empty())
        return WmiValue{};
    return win32::testing::wmiText(win32::detail::fromUtf8(trimmed(content)));
}

std::vector<WmiRow> computerSystem() {
    // A single row, each value VT_NULL when its file is missing or blank.
    return {{{"Name", fileText("/proc/sys/kernel/hostname")},
             {"Manufacturer", fileText("/sys/class/dmi/id/sys_vendor")},
             {"Model", fileText("/sys/class/dmi/id/product_name")}}};
}

// One row per physical processor: its first logical processor's name and clock, its
// cores and its logical processors.
std::vector<WmiRow> processors() {
    std::string cpuinfo;
    if (!win32::detail::readSystemFile("/proc/cpuinfo", cpuinfo))
        return {};
    struct Package {
        std::string firstProcessor;
        std::string name;
        std::string cores;
        std::string megahertz;
        int logical = 0;
    };
    std::map<std::string, Package> packages;
    size_t start = 0;
    while (start < cpuinfo.size()) {
        // Blocks end at a blank line: for "a\nb\n\nc", the block is "a\nb\n" and the next starts
        // at "c".
        size_t end = cpuinfo.find("\n\n", start);
        end = end == std::string::npos ? cpuinfo.size() : end + 1;
        const std::string block = cpuinfo.substr(start, end - start);
        start = end + 1;
        std::string processor;
        if (!win32::detail::fieldOf(block, "processor", processor))
            continue;
        // Without a physical id every logical processor falls into package "0".
        std::string id = "0";
        win32::detail::fieldOf(block, "physical id", id);
        Package& p = packages[id];
        // Only the first logical processor of a package supplies name, core count and clock; later
        // ones just add to the count.
        if (p.logical++ == 0) {
            p.firstProcessor = processor;
            win32::detail::fieldOf(block, "model name", p.name);
            win32::detail::fieldOf(block, "cpu cores", p.cores);
            win32::detail::fieldOf(block, "cpu MHz", p.megahertz);
        }
    }
    std::vector<WmiRow> rows;
    for (const auto& [id, p] : packages) {
        WmiRow row;
        row["Name"] =
            p.name.empty() ? WmiValue{} : win32::testing::wmiText(win32::detail::fromUtf8(p.name));
        // A missing or zero core count falls back to the logical count.
        const long cores = std::strtol(p.cores.c_str(), nullptr, 10);
        row["NumberOfCores"] =
            win32::testing::wmiNumber(static_cast<int32_t>(cores > 0 ? cores : p.logical));
        row["NumberOfLogicalProcessors"] = win32::testing::wmiNumber(p.logical);
        std::string khz;
        const std::string freq =
            "/sys/devices/system/cpu/cpu" + p.firstProcessor + "/cpufreq/cpuinfo_max_freq";
        // The frequency file is in kHz: 3600000 gives 3600; otherwise cpuinfo's "cpu MHz" is
        // rounded, 2399.998 giving 2400.
        if (win32::detail::readSystemFile(freq, khz) && std::strtol(khz.c_str(), nullptr, 10) > 0)
            row["MaxClockSpeed"] = win32::testing::wmiNumber(
                static_cast<int32_t>(std::strtol(khz.c_str(), nullptr, 10) / 1000));
        else if (!p.megahertz.empty())
            row["MaxClockSpeed"] = win32::testing::wmiNumber(
                static_cast<int32_t>(std::strtod(p.megahertz.c_str(), nullptr) + 0.5));
        else
            row["MaxClockSpeed"] = WmiValue{};
        rows.push_back(row);
    }
    return rows;
}

// The block devices with a device behind them (no loop or RAM disks), in name order.
// Partly emulated: every disk is healthy; a rotating disk's speed is unknown (0xFFFFFFFF).
std::vector<WmiRow> physicalDisks() {
    std::vector<WmiRow> rows;
    int index = 0;
    for (const std::string& disk : win32::detail::listSystemFolder("/sys/block")) {
        const std::string folder = "/sys/block/" + disk;
        // Folders without a device link are skipped and take no index, so DeviceIds stay
        // consecutive from 0.
        if (!win32::detail::systemPathExists(folder + "/device"))
            continue;
        WmiValue name = fileText(folder + "/device/model");
        // Without a model file the block device's name stands as the disk's name.
        if (name.type == VT_NULL)
            name = win32::testing::wmiText(win32::detail::fromUtf8(disk));
        std::string rotational;
        win32::detail::readSystemFile(folder + "/queue/rotational", rotational);
        rotational = trimmed(rotational);
        // Rotational "1" gives SpindleSpeed -1 and MediaType 3, "0" gives MediaType 4, anything
        // else, a missing file included, gives 0.
        rows.push_back({{"FriendlyName", name},
                        {"DeviceId", win32::testing::wmiText(std::to_wstring(index++))},
                        {"HealthStatus", win32::testing::wmiNumber(0)},
                        {"SpindleSpeed", win32::testing::wmiNumber(rotational == "1" ? -1 : 0)},
                        {"MediaType", win32::testing::wmiNumber(rotational == "1"   ? 3
                                                                : rotational == "0" ? 4
                                                                                    : 0)}});
    }
    return rows;
}

// The rows of a class of the namespace; false for a class the namespace does not have.
bool rowsOf(const std::string& ns, const std::string& wmiClass, std::vector<WmiRow>& rows) {
    // Each class belongs to one namespace, so asking root\cimv2 for MSFT_PhysicalDisk gives false.
    static const std::map<std::string, std::string> kClasses = {
        {"win32_computersystem", kCimv2},  {"win32_processor", kCimv2},
        {"win32_desktopmonitor", kCimv2},  {"win32_physicalmemory", kCimv2},
        {"win32_videocontroller", kCimv2}, {"msft_physicaldisk", kStorage}};
    const std::string name = lower(wmiClass);
    auto known = kClasses.find(name);
    if (known == kClasses.end() || known->second != ns)
        return false;
    {
        WmiState& s = wmi();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Rows a test set win over the machine's, copied out under the lock.
        auto set = s.rows.find(name);
        if (set != s.rows.end()) {
            rows = set->second;
            return true;
        }
    }
    // Known classes without a machine source answer with no rows rather than an error.
    if (name == "win32_computersystem")
        rows = computerSystem();
    else if (name == "win32_processor")
        rows = processors();
    else if (name == "msft_physicaldisk")
        rows = physicalDisks();
    else
        rows.clear();
    return true;
}

// The class of "select * from <class>", keywords in any case; empty for any other query.
std::string queriedClass(const std::string& query) {
    std::vector<std::string> words;
    size_t at = 0;
    // Splits on blanks and line ends: "SELECT * FROM Win32_Processor" gives four words; a WHERE
    // clause makes more, so the query is refused.
    while (at < query.size()) {
        const size_t first = query.find_first_not_of(" \t\r\n", at);
        if (first == std::string::npos)
            break;
        const size_t end = query.find_first_of(" \t\r\n", first);
        // With no blank after the word, npos as the count takes the rest of the text.
        words.push_back(query.substr(first, end == std::string::npos ? end : end - first));
        at = end == std::string::npos ? query.size() : end;
    }
    if (words.size() != 4 || lower(words[0]) != "select" || words[1] != "*" ||
        lower(words[2]) != "from")
        return std::string();
    // Returned as written; rowsOf lowers it before matching.
    return words[3];
}

// Shared reference counting for every WMI object here: the creator holds the first reference,
// QueryInterface adds one, and the last Release deletes the object.
template <typename Interface>
class Object : public Interface {
public:
    Object() { ++g_liveObjects; }
    virtual ~Object() { --g_liveObjects; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // Only IUnknown and the object's own interface are given out; anything else clears the
        // pointer and answers E_NOINTERFACE.
        if (iid == IID_IUnknown || iid == ownIid()) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual const IID& ownIid() const = 0;

private:
    std::atomic<ULONG> m_references{1};
};

class ClassObject final : public Object<IWbemClassObject> {
public:
    explicit ClassObject(WmiRow row) : m_row(std::move(row)) {}

    HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
        if (!name || !value)
            return WBEM_E_INVALID_PARAMETER;
        // Property names match in any case, so "name" finds "Name".
        const std::string wanted = lower(win32::detail::toUtf8(name));
        for (const auto& [property, v] : m_row) {
            if (lower(property) != wanted)
                continue;
            VariantInit(value);
            value->vt = v.type;
            // A text gets a fresh BSTR that the caller owns; any other type is answered through
            // llVal.
            if (v.type == VT_BSTR)
                value->bstrVal = SysAllocString(v.text.c_str());
            else
                value->llVal = v.number;
            if (type)
                *type = 0;
            if (flavor)
                *flavor = 0;
            return WBEM_S_NO_ERROR;
        }
        return WBEM_E_NOT_FOUND;
    }

protected:
    const IID& ownIid() const override { return IID_IWbemClassObject; }

private:
    WmiRow m_row;
};

class Enumerator final : public Object<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<WmiRow> rows) : m_rows(std::move(rows)) {}

    HRESULT Reset() override {
        m_next = 0;
        return WBEM_S_NO_ERROR;
    }

    HRESULT Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
        if (!objects || !returned || count == 0)
            return WBEM_E_INVALID_PARAMETER;
        *returned = 0;
        // The injected failure comes after `returned` is zeroed, so the caller always sees a
        // count.
        if (win32::detail::wmiStepFails(WmiStep::Next))
            return WBEM_E_FAILED;
        // Each object handed out is new, with its single reference owned by the caller: with 3
        // rows and count 2 the first call gives 2 and WBEM_S_NO_ERROR, the next 1 and
        // WBEM_S_FALSE, then 0 and WBEM_S_FALSE.
        while (*returned < count && m_next < m_rows.size())
            objects[(*returned)++] = new ClassObject(m_rows[m_next++]);
        return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

protected:
    const IID& ownIid() const override { return IID_IEnumWbemClassObject; }

private:
    std::vector<WmiRow> m_rows;
    size_t m_next = 0;
};

class Services final : public Object<IWbemServices> {
public:
    explicit Services(std::string ns) : m_namespace(std::move(ns)) {}

    HRESULT ExecQuery(const BSTR language, const BSTR query, LONG, IWbemContext*,
                      IEnumWbemClassObject** enumerator) override {
        const std::string text = win32::detail::toUtf8(query);
        // Recorded before any check, so refused queries also show in the call record.
        win32::detail::recordApiCall("ExecQuery " + text);
        if (!enumerator || !language || !query)
            return WBEM_E_INVALID_PARAMETER;
        *enumerator = nullptr;
        // Only WQL, in any case, is accepted.
        if (lower(win32::detail::toUtf8(language)) != "wql")
            return WBEM_E_INVALID_QUERY_TYPE;
        const std::string wmiClass = queriedClass(text);
        if (wmiClass.empty())
            return WBEM_E_INVALID_QUERY;
        // The injected failure is checked only after the query has parsed.
        if (win32::detail::wmiStepFails(WmiStep::Query))
            return WBEM_E_FAILED;
        std::vector<WmiRow> rows;
        // The rows are copied into the enumerator, so later test changes do not reach an open
        // enumeration.
        if (!rowsOf(m_namespace, wmiClass, rows))
            return WBEM_E_INVALID_CLASS;
        *enumerator = new Enumerator(std::move(rows));
        return WBEM_S_NO_ERROR;
    }

protected:
    const IID& ownIid() const override { return IID_IWbemServices; }

private:
    std::string m_namespace;
};

class Locator final : public Object<IWbemLocator> {
public:
    HRESULT ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                          IWbemContext*, IWbemServices** services) override {
        // A null resource gives "" and falls to WBEM_E_INVALID_NAMESPACE unless a failure was
        // injected first.
        const std::string ns = win32::detail::toUtf8(resource);
        win32::detail::recordApiCall("ConnectServer " + ns);
        if (!services)
            return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        if (win32::detail::wmiStepFails(WmiStep::Connect))
            return WBEM_E_FAILED;
        if (lower(ns) != kCimv2 && lower(ns) != kStorage)
            return WBEM_E_INVALID_NAMESPACE;
        *services = new Services(lower(ns));
        return WBEM_S_NO_ERROR;
    }

protected:
    const IID& ownIid() const override { return IID_IWbemLocator; }
};

}  // namespace

namespace win32::detail {

// A step that was made to fail keeps failing until resetWmi.
bool wmiStepFails(WmiStep step) {
    WmiState& s = wmi();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failing.count(step) != 0;
}

HRESULT createWmiLocator(IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
    recordApiCall("CoCreateInstance WbemAdministrativeLocator");
    // Only in-process creation is offered and aggregation is refused.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return E_INVALIDARG;
    if (wmiStepFails(WmiStep::CreateLocator))
        return REGDB_E_CLASSNOTREG;
    auto* locator = new Locator;
    const HRESULT hr = locator->QueryInterface(iid, object);
    // Drops the creator's reference: on success the caller holds the only one, on failure the
    // locator is deleted.
    locator->Release();
    return hr;
}

// Live objects stay with whoever holds them.
void resetWmi() {
    WmiState& s = wmi();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Machine rows come back and no step fails any more.
    s.rows.clear();
    s.failing.clear();
}

}  // namespace win32::detail

namespace win32::testing {

void setWmiRows(const std::string& wmiClass, std::vector<WmiRow> rows) {
    WmiState& s = wmi();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Lowered to match rowsOf; a later call for the same class replaces the earlier rows.
    s.rows[lower(wmiClass)] = std::move(rows);
}

void failWmiStep(WmiStep step) {
    WmiState& s = wmi();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failing.insert(step);
}

int liveWmiObjects() {
    // Zero once every object handed out has been released.
    return g_liveObjects;
}

}  // namespace win32::testing
