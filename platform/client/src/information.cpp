// The stand-in client's side of the channel information and settings objects: network
// delays and counts, asynchronous permission checks, sub-windows, the own user's texts
// and their commit, and the home page, slogan, add-on box and channel list services.
#include <QStringList>
#include <QWidget>

#include "client/testing.h"

namespace client::testing {

void PropBag::setTextByKey(const wchar_t* key, const wchar_t* value) {
    // A null key or value is stored as an empty string. Writing the same key again overwrites its
    // text, while textWrites keeps every write in order.
    const std::wstring k = key ? key : L"";
    const std::wstring v = value ? value : L"";
    m_keyTexts[k] = v;
    textWrites.record(QStringLiteral("setText(%1,%2)")
                          .arg(QString::fromStdWString(k), QString::fromStdWString(v)));
}

IUnk* PropBag::queryMore(const char* id) {
    // Only the writer interface is served, and only once writer has been set. The AddRef gives the
    // caller a reference of its own.
    if (writer && std::strcmp(id, kz_interface_id<IMyInfoWritter>::text()) == 0) {
        writer->AddRef();
        return static_cast<IMyInfoWritter*>(writer.get());
    }
    return nullptr;
}

void ChannelInfo::refreshPing() {
    calls.record(QStringLiteral("refreshPing"));
}

void ChannelInfo::refreshSpeakerRtt(uint64_t uid) {
    calls.record(QStringLiteral("refreshSpeakerRtt(%1)").arg(uid));
}

int ChannelInfo::getSpeakerRtt(uint64_t uid) {
    auto it = rtts.find(uid);
    // A uid with no entry reads as 0.
    return it == rtts.end() ? 0 : it->second;
}

void ChannelInfo::changeTemplate() {
    calls.record(QStringLiteral("changeTemplate"));
}

void ChannelRulerChecker::setCurrentChannel(uint32_t subSid) {
    calls.record(QStringLiteral("setCurrent(%1)").arg(subSid));
}

InformationServices installInformationServices() {
    // myInfo gets its writer before it is registered, so a queryMore on it can return the writer
    // from the start. The channel list and own-info bag go under the common service; the other
    // three go under the channel service.
    InformationServices s;
    s.homePage = make<ChannelHomePage>();
    s.slogan = make<ChannelSlogan>();
    s.addonBox = make<AddonBox>();
    s.channelList = make<ChannelListInfo>();
    s.myInfo = make<PropBag>();
    s.myInfo->writer = make<MyInfoWriter>();
    const std::string channelService = "com.lumo.channelservice";
    const std::string commonService = "com.lumo.commonservice";
    setServiceInterface<ILumoChannelHomePage>(channelService, s.homePage);
    setServiceInterface<ILumoChannelSlogan>(channelService, s.slogan);
    setServiceInterface<ILumoAddonBox>(channelService, s.addonBox);
    setServiceInterface<ILumoChannelListInfo>(commonService, s.channelList);
    setServiceInterface<IPropBagWrapper>(commonService, s.myInfo);
    return s;
}

}  // namespace client::testing
