/*
 * Reads the joined channel, its users and the own IM account. Each channel accessor fetches the
 * channel service's information interface anew through getComService, and any missing interface
 * short-circuits to a zero or empty result. Property bags are read through PropBagReader, and the
 * plugin-extent field is decoded with brix unpacking. IM values come over the UI bus as
 * argument-less direct calls, and getMyImid falls back to the process command line.
 */
#include "roomweb/host/channelaccess.h"

#include <map>
#include <string>

#include "client/commonservice.h"
#include "gexfw/bus.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

comptr<ILumoChannelInfomation> channelInfo() {
    return getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
}

// Calls are made with an empty argument list. A result that Qt cannot convert reads as 0, or as an
// empty string, in the callers' conversions.
QVariant imCall(const char* method) {
    return gexBus()->directCall(QStringLiteral("ImService"), QStringLiteral("IMessenger"),
                                QString::fromLatin1(method), QVariantList());
}

}  // namespace

uint32_t currentSid() {
    comptr<ILumoChannelInfomation> info = channelInfo();
    return info ? info->getSid() : 0;
}

uint32_t currentSubSid() {
    comptr<ILumoChannelInfomation> info = channelInfo();
    return info ? info->getSubSid() : 0;
}

uint32_t currentASid() {
    comptr<ILumoChannelInfomation> info = channelInfo();
    return info ? info->getAsid() : 0;
}

comptr<ILumoChannelUserList> channelUserList() {
    comptr<ILumoChannelUserList> list;
    // The user list is asked of the information interface itself. It stays null when that
    // interface is missing or does not answer.
    queryInterface(channelInfo(), list);
    return list;
}

uint32_t subChannelTemplateId(uint32_t subSid) {
    comptr<ILumoChannelInfomation> info = channelInfo();
    if (!info)
        return 0;
    return PropBagReader(info->getSubChannelInfo(subSid).get()).getUInt32(nameid::dwTemplateId);
}

QString channelTemplateName(uint32_t templateId) {
    comptr<ILumoTemplateInfo> templates =
        getComService<ILumoTemplateInfo>(lumo::service::kChannelService);
    if (!templates)
        return QString();
    std::wstring name;
    // name starts empty, so a lookup that writes nothing yields an empty QString.
    templates->getTemplateName(templateId, name);
    return QString::fromStdWString(name);
}

uint64_t currentMyUid() {
    comptr<ILumoAuthentication> auth =
        getComService<ILumoAuthentication>(lumo::service::kCommonService);
    return auth ? auth->myUid() : 0;
}

bool isAnonymousUser(uint64_t uid) {
    comptr<ILumoChannelUserList> list = channelUserList();
    if (!list)
        return false;
    return PropBagReader(list->getUserInfo(uid).get()).isAnonymousUid();
}

int userRoleInChannel(uint64_t uid, uint32_t channelId) {
    comptr<ILumoChannelUserList> list = channelUserList();
    return list ? list->getUserRole(uid, channelId) : 0;
}

QVariantMap userPluginExtentMap(IPropBagWrapper* bag) {
    QVariantMap result;
    uint32_t length = 0;
    // Read through the caller's reference: the tree views ask this of every row they read.
    const uint8_t* data = bag ? bag->getRaw(nameid::strPluginExtent, length) : nullptr;
    // A missing bag, a missing field and a zero-length field all give an empty map before any
    // unpacking.
    if (!data || length == 0)
        return result;
    // entries is ordered numerically, but QVariantMap orders its QString keys as text. For
    // example, keys 9 and 10 end up as "10" before "9".
    std::map<uint16_t, std::string> entries;
    try {
        brix::Unpack unpack(data, length);
        brix::unmarshalContainer(unpack, entries);
    } catch (const brix::UnpackError&) {
        // Data shorter than its counts say: nothing of it is trusted.
        return result;
    }
    // result is filled only after unpacking succeeds, so a failed unpack discards any entries that
    // were partly read.
    for (const auto& [key, text] : entries)
        result.insert(QString::number(key), lumo::fromClientText(text));
    return result;
}

uint64_t getMyImId() {
    return imCall("getImId").toULongLong();
}

uint64_t getMyImid() {
    const uint64_t own = getMyImId();
    // When the client reports 0, the id comes from the command line. For example, "-myimid 123"
    // gives 123, and a missing or non-numeric value gives 0.
    if (own != 0)
        return own;
    return cefcmd::valueOf(cefcmd::commandLine(), QStringLiteral("-myimid ")).toULongLong();
}

int getMyImLogoIndex() {
    return imCall("getImLogoIndex").toInt();
}

QString getMyImLogoUrl() {
    return imCall("getImLogoUrl").toString();
}

QString getMyImLogoUrlOfSize100() {
    return imCall("getImLogoUrlOfSize100").toString();
}
