// The stand-in client's side of a channel entry.
#include <windows.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "client/testing.h"

namespace client::testing {

namespace {

// Both shared memories are this many bytes, and a record's header plus URL is cut to fit.
constexpr uint32_t kMemorySize = 4000;
constexpr size_t kWebLinkHeader = 32;
constexpr size_t kAiModeHeader = 20;

template <typename T>
void put(std::string& bytes, size_t offset, T value) {
    // Fields are stored little-endian whatever the host's order. memcpy also allows offsets that
    // are not aligned.
    value = qToLittleEndian(value);
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// The record's URL, cut to what fits behind its header.
std::string urlBytes(const std::string& url, size_t header) {
    // A web link's 32-byte header leaves 3968 bytes, so a 5000-byte URL keeps its first 3968.
    return url.substr(0, kMemorySize - header);
}

uint32_t statedLength(int64_t stated, const std::string& url) {
    // A negative stated length means the real size of the cut URL. Any other value is written as
    // given, even one that does not match the URL.
    return stated < 0 ? static_cast<uint32_t>(url.size()) : static_cast<uint32_t>(stated);
}

}  // namespace

QString TestConfig::value(const char* key) {
    auto it = key ? values.find(key) : values.end();
    return it == values.end() ? QString() : it->second;
}

int TemplateSupport::load(const QString& name, quint32 id, ILumoTemplateSupport::Stage stage,
                          ILumoComStoreTaskPtr task) {
    // The receivers are counted before emitting, so the result is 0 when nothing listens.
    const int receivers = this->receivers(SIGNAL(
        componentLoading(QString, quint32, ILumoTemplateSupport::Stage, ILumoComStoreTaskPtr)));
    emit componentLoading(name, id, stage, std::move(task));
    return receivers;
}

int TemplateSupport::dependsLoad(const QString& name, quint32 id, int curr, int total,
                                 ILumoTemplateSupport::Stage stage) {
    const int receivers = this->receivers(
        SIGNAL(templateDependsLoad(QString, quint32, int, int, ILumoTemplateSupport::Stage)));
    emit templateDependsLoad(name, id, curr, total, stage);
    return receivers;
}

ComStore::ComStore() : templates(make<TemplateSupport>()) {}

uint32_t ComStore::getComponentVersion(uint32_t componentId) {
    auto it = versions.find(componentId);
    // A component with no version set answers 0xFFFFFFFF.
    return it == versions.end() ? 0xFFFFFFFFu : it->second;
}

std::wstring ComStore::getInstalledComponentPath(const char* componentName) {
    auto it = componentName ? paths.find(componentName) : paths.end();
    // A null or unknown name gives an empty path.
    return it == paths.end() ? std::wstring() : it->second;
}

IUnk* ComStore::queryMore(const char* id) {
    // The support object answers itself: its interface is not at the address of its IUnk
    // base, and only the address travels in the result.
    void* raw = nullptr;
    if (!templates || std::strcmp(id, kz_interface_id<ILumoTemplateSupport>::text()) != 0 ||
        !templates->QueryInterface(id, &raw))
        return nullptr;
    return static_cast<IUnk*>(raw);
}

EntryServices installEntryServices() {
    // The component store is registered under its own service and the test config under the common
    // service. The rest go under the channel service.
    EntryServices s;
    s.logic = make<ChannelLogic>();
    s.testConfig = make<TestConfig>();
    s.comStore = make<ComStore>();
    s.channelWindow = make<ChannelWindow>();
    s.channelTemplate = make<ChannelTemplate>();
    setServiceInterface<ILumoChannelLogic>("com.lumo.channelservice", s.logic);
    setServiceInterface<ILumoTestConfig>("com.lumo.commonservice", s.testConfig);
    setServiceInterface<IKZComStore>("com.lumo.comstore", s.comStore);
    setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", s.channelWindow);
    setServiceInterface<IChannelTemplate>("com.lumo.channelservice", s.channelTemplate);
    return s;
}

// Both memories open at construction under names carrying the process id; id 42 gives names ending
// "-42". The destructor closes them.
EntrySharedMemories::EntrySharedMemories(uint32_t processId)
    : m_webLink(open(webLinkName(processId))), m_aiMode(open(aiModeName(processId))) {}

EntrySharedMemories::~EntrySharedMemories() {
    close(m_webLink);
    close(m_aiMode);
}

std::string EntrySharedMemories::webLinkName(uint32_t processId) {
    return "lumo_channel_web_link_share_mem-" + std::to_string(processId);
}

std::string EntrySharedMemories::aiModeName(uint32_t processId) {
    return "lumo_ai_mode_info_share_mem-" + std::to_string(processId);
}

EntrySharedMemories::Memory EntrySharedMemories::open(const std::string& name) {
    Memory m;
    // The mapping is backed by the page file. If one with this name already exists,
    // CreateFileMappingA opens it instead of making a new one.
    m.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, SEC_COMMIT | PAGE_READWRITE, 0,
                                   kMemorySize, name.c_str());
    if (m.mapping) {
        m.view = static_cast<unsigned char*>(
            MapViewOfFile(m.mapping, FILE_MAP_ALL_ACCESS, 0, 0, kMemorySize));
    }
    // The mutex is named "mutex_" plus the memory name. It is created even when the mapping
    // failed; write() then returns early because there is no view.
    m.mutex = CreateMutexA(nullptr, FALSE, ("mutex_" + name).c_str());
    return m;
}

void EntrySharedMemories::close(Memory& memory) {
    if (memory.view)
        UnmapViewOfFile(memory.view);
    if (memory.mapping)
        CloseHandle(memory.mapping);
    if (memory.mutex)
        CloseHandle(memory.mutex);
    // Resetting to empty handles makes a second close do nothing.
    memory = Memory();
}

void EntrySharedMemories::write(const Memory& memory, const std::string& bytes) {
    if (!memory.view)
        return;
    // A wait that finds the mutex abandoned owns it all the same.
    WaitForSingleObject(memory.mutex, INFINITE);
    // The whole region is zeroed before the copy, so a shorter record leaves none of the previous
    // bytes. Bytes past kMemorySize are dropped.
    std::memset(memory.view, 0, kMemorySize);
    std::memcpy(memory.view, bytes.data(), std::min<size_t>(bytes.size(), kMemorySize));
    ReleaseMutex(memory.mutex);
}

void EntrySharedMemories::writeWebLink(const WebLinkRecord& r) {
    const std::string url = urlBytes(r.url, kWebLinkHeader);
    // The layout is valid, sid and subSid at 0, 4 and 8, with bytes 12–15 left zero. A time stamp
    // follows at 16, then the code at 24, the length at 28, and the URL from 32.
    std::string bytes(kWebLinkHeader, '\0');
    put<uint32_t>(bytes, 0, r.valid);
    put<uint32_t>(bytes, 4, r.sid);
    put<uint32_t>(bytes, 8, r.subSid);
    // The stamp is the current tick count minus ageMs, so the record reads as written ageMs
    // milliseconds ago.
    put<uint64_t>(bytes, 16, GetTickCount64() - static_cast<uint64_t>(r.ageMs));
    put<int32_t>(bytes, 24, r.code);
    put<uint32_t>(bytes, 28, statedLength(r.statedLength, url));
    write(m_webLink, bytes + url);
}

void EntrySharedMemories::writeAiMode(const AiModeRecord& r) {
    const std::string url = urlBytes(r.url, kAiModeHeader);
    // Here bytes 12–15 stay zero, the length sits at 16, and the URL starts at 20.
    std::string bytes(kAiModeHeader, '\0');
    put<uint32_t>(bytes, 0, r.valid);
    put<uint32_t>(bytes, 4, r.sid);
    put<uint32_t>(bytes, 8, r.subSid);
    put<uint32_t>(bytes, 16, statedLength(r.statedLength, url));
    write(m_aiMode, bytes + url);
}

void EntrySharedMemories::clear() {
    // Writing nothing zeroes both regions whole.
    write(m_webLink, std::string());
    write(m_aiMode, std::string());
}

void fireChannelJoined(DebusHelper& debus, uint32_t sid, uint32_t asid) {
    // The channel name is made as "Channel <sid>"; the other arguments after asid are fixed
    // values.
    debus.fire("ChannelService", "channelBeenJoined",
               {sid, QStringLiteral("Channel %1").arg(sid), asid, 1u, 0u, QString(), false, 0});
}

void fireChannelLeft(DebusHelper& debus, uint32_t sid, uint32_t subSid) {
    // Only the ids vary; the first argument is always 0.
    debus.fire("ChannelService", "channelBeenLeft", {0, sid, subSid});
}

void fireTemplateChanged(DebusHelper& debus, uint32_t sid, uint32_t subSid, uint32_t oldId,
                         uint32_t newId) {
    debus.fire("ChannelService", "channelTemplateChanged", {sid, subSid, oldId, newId});
}

}  // namespace client::testing
