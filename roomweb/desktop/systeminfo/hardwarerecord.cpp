/*
 * Holds the plain rules behind the hardware record: a processor-busy sampler over the system's
 * idle, kernel and user times, a table lookup for SMBIOS memory-type names, a mapping from Windows
 * version numbers to names, and prefix matching that gives a graphics adapter its brand.
 */
#include "roomweb/desktop/systeminfo/hardwarerecord.h"

#include <algorithm>
#include <iterator>

namespace {

quint64 fromFileTime(const FILETIME& time) {
    // FILETIME splits a count of 100-nanosecond units into two 32-bit halves, and this joins them
    // back into one 64-bit count.
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The Memory Device Type values of SMBIOS that have a name; 21 to 23 have none.
struct MemoryType {
    quint32 type;
    const char* name;
};
constexpr MemoryType kMemoryTypeNames[] = {
    {1, "Other"},   {2, "Unknown"}, {3, "DRAM"},   {4, "EDRAM"},  {5, "VRAM"},
    {6, "SRAM"},    {7, "RAM"},     {8, "ROM"},    {9, "FLASH"},  {10, "EEPROM"},
    {11, "FEPROM"}, {12, "EPROM"},  {13, "CDRAM"}, {14, "3DRAM"}, {15, "SDRAM"},
    {16, "SGRAM"},  {17, "RDRAM"},  {18, "DDR"},   {19, "DDR2"},  {20, "DDR2 FB - DIMM"},
    {24, "DDR3"},   {25, "FBD2"},   {26, "DDR4"},  {27, "LPDDR"}, {28, "LPDDR2"},
    {29, "LPDDR3"}, {30, "LPDDR4"},
};

}  // namespace

CpuTimesSampler::CpuTimesSampler() {
    FILETIME idle{}, kernel{}, user{};
    if (GetSystemTimes(&idle, &kernel, &user)) {
        m_idle = fromFileTime(idle);
        m_kernel = fromFileTime(kernel);
        m_user = fromFileTime(user);
    }
}

int CpuTimesSampler::sample() {
    FILETIME idleTime{}, kernelTime{}, userTime{};
    if (!GetSystemTimes(&idleTime, &kernelTime, &userTime))
        return 0;
    const quint64 idle = fromFileTime(idleTime);
    const quint64 kernel = fromFileTime(kernelTime);
    const quint64 user = fromFileTime(userTime);
    // Kernel time includes idle time, so kernel plus user is the whole elapsed processor time, and
    // subtracting idle leaves the busy part. For example, deltas of 600 kernel, 400 user and 250
    // idle give (1000 - 250) * 100 / 1000 = 75.
    const qint64 total = qint64(kernel - m_kernel) + qint64(user - m_user);
    // Returning before the stored readings are updated keeps the old baseline for the next call.
    if (total == 0)
        return 0;
    const qint64 idleDelta = qint64(idle - m_idle);
    m_idle = idle;
    m_kernel = kernel;
    m_user = user;
    // Counters that went back (or an idle share beyond the whole) read as 0 or 100.
    if (total < 0)
        return 0;
    return int(std::clamp<qint64>((total - idleDelta) * 100 / total, 0, 100));
}

QString memoryTypeName(quint32 type) {
    const auto* end = std::end(kMemoryTypeNames);
    // This is a linear search of the table: 26 gives "DDR4", and 22, which has no entry, gives an
    // empty string.
    const auto* it = std::find_if(std::begin(kMemoryTypeNames), end,
                                  [type](const MemoryType& m) { return m.type == type; });
    return it == end ? QString() : QString::fromLatin1(it->name);
}

OsInfo osInfoFor(DWORD major, DWORD minor, DWORD build, bool is64Bit) {
    QString system;
    // Only 6.1, 6.2, 6.3 and 10 are known. For 10, build 22000 and later is named Windows 11, so
    // 10.0.19045 gives Windows 10 and 10.0.22631 gives Windows 11.
    if (major == 6 && minor == 1)
        system = QStringLiteral("Windows 7");
    else if (major == 6 && minor == 2)
        system = QStringLiteral("Windows 8");
    else if (major == 6 && minor == 3)
        system = QStringLiteral("Windows 8.1");
    else if (major == 10)
        system = build >= 22000 ? QStringLiteral("Windows 11") : QStringLiteral("Windows 10");
    if (system.isEmpty())
        return {};
    // For example, Windows 10 on a 64-bit system gives the name "Windows 10 X64" and the system
    // "Windows 10".
    return {is64Bit ? system + QStringLiteral(" X64") : system, system};
}

namespace {

struct BrandPrefix {
    const char* prefix;
    GpuInfo::Brand brand;
};

// The brand of the first prefix that `text` begins with, in the table's order.
template <size_t N>
GpuInfo::Brand brandByPrefix(const QString& text, const BrandPrefix (&table)[N]) {
    for (const BrandPrefix& p : table) {
        // startsWith is case-sensitive here, so a text that spells a prefix in another case
        // matches nothing and the result is None.
        if (text.startsWith(QLatin1String(p.prefix)))
            return p.brand;
    }
    return GpuInfo::None;
}

}  // namespace

GpuInfo::Brand gpuBrandByName(const QString& name) {
    static const BrandPrefix table[] = {
        {"AMD", GpuInfo::Amd}, {"NVIDIA", GpuInfo::Nvidia}, {"Intel", GpuInfo::Intel}};
    return brandByPrefix(name, table);
}

GpuInfo::Brand gpuBrandByMaker(const QString& maker) {
    static const BrandPrefix table[] = {{"Advanced Micro Devices", GpuInfo::Amd},
                                        {"NVIDIA", GpuInfo::Nvidia},
                                        {"Intel Corporation", GpuInfo::Intel}};
    return brandByPrefix(maker, table);
}
