// The stand-in client's side of a channel entry: the join logic, the test switches, the
// component store with its template support, the two shared memories that the client
// writes for the process showing the channel, and the channel events. Only tests and
// stand-in programs include this.
#pragma once

#include <QMap>
#include <QVariant>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/channellogic.h"
#include "client/channelwindow.h"
#include "client/comstore.h"
#include "client/testconfig.h"
#include "client/testing.h"

namespace client::testing {

class ChannelLogic final : public Object<ILumoChannelLogic> {
public:
    QMap<int, QVariant> getJoinInfo() override { return joinInfo; }
    QMap<int, QVariant> joinInfo;
};

class TestConfig final : public Object<ILumoTestConfig> {
public:
    QString value(const char* key) override;
    std::map<std::string, QString> values;
};

class ComStoreTask final : public Object<ILumoComStoreTask> {};

class TemplateSupport final : public Object<ILumoTemplateSupport> {
    Q_OBJECT
public:
    // Emits componentLoading; returns the receivers connected at that moment.
    int load(const QString& name, quint32 id, ILumoTemplateSupport::Stage stage,
             ILumoComStoreTaskPtr task);

signals:
    void componentLoading(QString name, quint32 id, ILumoTemplateSupport::Stage stage,
                          ILumoComStoreTaskPtr task);
};

// Answers ILumoTemplateSupport by query while `templates` is set.
class ComStore final : public Object<IKZComStore> {
public:
    ComStore();
    uint32_t getComponentVersion(uint32_t componentId) override;
    std::wstring getInstalledComponentPath(const char* componentName) override;

    std::map<uint32_t, uint32_t> versions;
    std::map<std::string, std::wstring> paths;
    comptr<TemplateSupport> templates;

protected:
    IUnk* queryMore(const char* id) override;
};

class ChannelWindow final : public Object<ILumoChannelWindow> {
public:
    GexFrameWindow* getChannelFrameWindow() override { return frame; }
    GexFrameWindow* frame = nullptr;  // not owned
};

// Records the properties set, in order.
class ChannelTemplate final : public Object<IChannelTemplate> {
public:
    void setTemplateProperty(const char* name, const QVariant& value) override {
        properties.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, QVariant>> properties;
};

struct EntryServices {
    comptr<ChannelLogic> logic;
    comptr<ChannelWindow> channelWindow;
    comptr<ChannelTemplate> channelTemplate;
    comptr<TestConfig> testConfig;
    comptr<ComStore> comStore;
};
// Puts the entry's services beside those of installClient (call it after that).
EntryServices installEntryServices();

// The records the client writes. A stated length below 0 states the URL's true length.
struct WebLinkRecord {
    uint32_t valid = 1;
    uint32_t sid = 0;
    uint32_t subSid = 0;
    int64_t ageMs = 0;  // the write time is the tick count this long before writing
    int32_t code = 0;
    std::string url;
    int64_t statedLength = -1;
};
struct AiModeRecord {
    uint32_t valid = 1;
    uint32_t sid = 0;
    uint32_t subSid = 0;
    std::string url;
    int64_t statedLength = -1;
};

// The web-link and AI-mode memories of a process, made and written as the client does:
// 4000 bytes each, every write under the memory's mutex. They stay while this object
// lives. Thread-safe.
class EntrySharedMemories {
public:
    explicit EntrySharedMemories(uint32_t processId);
    ~EntrySharedMemories();
    EntrySharedMemories(const EntrySharedMemories&) = delete;
    EntrySharedMemories& operator=(const EntrySharedMemories&) = delete;

    static std::string webLinkName(uint32_t processId);
    static std::string aiModeName(uint32_t processId);

    void writeWebLink(const WebLinkRecord& record);
    void writeAiMode(const AiModeRecord& record);
    // Zeroes both records.
    void clear();

private:
    struct Memory {
        void* mapping = nullptr;
        void* mutex = nullptr;
        unsigned char* view = nullptr;
    };
    static Memory open(const std::string& name);
    static void close(Memory& memory);
    static void write(const Memory& memory, const std::string& bytes);

    Memory m_webLink;
    Memory m_aiMode;
};

// The channel service's named events, with the arguments the client sends.
void fireChannelJoined(DebusHelper& debus, uint32_t sid, uint32_t asid);
void fireChannelLeft(DebusHelper& debus, uint32_t sid, uint32_t subSid);
void fireTemplateChanged(DebusHelper& debus, uint32_t sid, uint32_t subSid, uint32_t oldId,
                         uint32_t newId);

}  // namespace client::testing
