// The two halves of one channel entry that the app keeps: what the entry knows (a plain
// value that a new entry or a leave replaces whole) and the page objects with the node
// that publishes them (owned together, torn down in one order).
#pragma once

#include <QRect>
#include <QString>
#include <memory>

class HardwareApi;
class LumoLocalStorage;
class LumoRemoteWindowService;
class LumoRoot;
class SoftwareApi;
namespace weftrpc {
class Qt4FarObjectNode;
}

struct ChannelEntryState {
    // The template id before the client has reported one.
    static constexpr quint32 kTemplateUnknown = 0xFFFFFFFF;
    // How often a failed landing page is loaded again within one entry (or since the
    // last page that loaded).
    static constexpr int kLandingReloads = 1;

    quint32 sid = 0;
    quint32 subSid = 0;
    quint32 templateId = 0;
    bool joined = false;
    // The page showed itself once (the main window object's first show).
    bool shown = false;
    bool templateChangeSeen = false;
    int landingReloadsLeft = kLandingReloads;
    // The entry came from the AI mode with a page of its own.
    bool inAiMode = false;
    QString aiUrl;
    bool isCefChannel = false;
    // The first landing page is still to be decided by the 302 answer or its timeout.
    bool firstLandingPending = false;
    // The channel frame's rectangle that snap windows were last placed against.
    QRect lastFrameRect{0, 0, -1, -1};
};

// The entry's objects, published on the node "roomweb". Made in one order and
// registered in another: the node's order is what remote peers see. On the way out the
// node goes first, so that no peer ever sees a published object that is gone.
class ChannelEntryObjects {
public:
    explicit ChannelEntryObjects(const std::string& serviceCenter);
    ~ChannelEntryObjects();

    ChannelEntryObjects(const ChannelEntryObjects&) = delete;
    ChannelEntryObjects& operator=(const ChannelEntryObjects&) = delete;

    LumoRoot* root() const { return m_root.get(); }
    LumoLocalStorage* localStorage() const { return m_localStorage.get(); }
    weftrpc::Qt4FarObjectNode* node() const { return m_node.get(); }

private:
    std::unique_ptr<LumoRoot> m_root;
    std::unique_ptr<LumoLocalStorage> m_localStorage;
    std::unique_ptr<LumoRemoteWindowService> m_remoteWindowService;
    std::unique_ptr<HardwareApi> m_hardwareApi;
    std::unique_ptr<SoftwareApi> m_softwareApi;
    std::unique_ptr<weftrpc::Qt4FarObjectNode> m_node;
};
