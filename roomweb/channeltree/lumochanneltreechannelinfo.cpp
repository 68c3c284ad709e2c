/*
 * Builds the rows of the channel tree views. `fill` reads a sub-channel's record from the channel
 * service and takes the row's name, children and fallback user count from a `ChannelRowSources`;
 * `ModelChannelRowSources` forwards those questions to the tree model. `fill` also reports whether
 * the row differs from the one it replaces. The two converters turn a filled row into a
 * `QVariantMap` through `convertToVariantMap` and differ only in the type they give `sid`.
 */
#include "roomweb/channeltree/lumochanneltreechannelinfo.h"

#include "client/channelservice.h"
#include "client/channelsetting.h"
#include "roomweb/channel/base/variantconvertor.h"
#include "roomweb/channeltree/lumochanneltreemodel.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

// A null `info` and a missing current channel both give `unknown`, so the caller picks the answer
// for the time before a channel is known.
bool isHugeChannel(ILumoChannelInfomation* info, bool unknown) {
    comptr<IPropBagWrapper> current = info ? info->currentChannel() : comptr<IPropBagWrapper>();
    return current ? current->getSideValue(nameid::bHugeChannel) != 0 : unknown;
}

QString ModelChannelRowSources::name(UID_T sid) const {
    return m_model.folderText(sid);
}

bool ModelChannelRowSources::hasChildren(UID_T sid) const {
    return m_model.folderHasChildren(sid);
}

uint32_t ModelChannelRowSources::userCount(UID_T sid) const {
    // Passes true to the model, which asks for its recursive count, and narrows the result to the
    // row's 32-bit field.
    return static_cast<uint32_t>(m_model.userCount(sid, true));
}

bool LumoChannelTreeNewViewChannelInfo::fill(UID_T sid, LumoChannelTreeNewViewChannelInfo& row,
                                             const LumoChannelTreeNewViewChannelInfo* previous,
                                             const ChannelRowSources& sources) {
    comptr<ILumoChannelInfomation> info =
        getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
    comptr<IPropBagWrapper> bag =
        info ? info->getSubChannelInfo(static_cast<uint32_t>(sid)) : comptr<IPropBagWrapper>();
    if (!bag) {
        // Empty but for its sid, so that a list of rows keeps its order by sid.
        row = LumoChannelTreeNewViewChannelInfo();
        row.sid = sid;
        return false;
    }
    PropBagReader channel(bag.get());
    // Records are matched by pointer, not content. The reused fields are read only when the record
    // object changes; the rest is read again below because the client may change a record in
    // place.
    if (previous && previous->bag.get() == bag.get()) {
        row.sid = previous->sid;
        row.lobby = previous->lobby;
        row.templateId = previous->templateId;
        row.templateName = previous->templateName;
        row.bag = previous->bag;
    } else {
        row.sid = channel.getUInt32(nameid::dwSid);
        // The top channel's sid comes from `getSid`, the own sub-channel's from `getSubSid` below.
        row.lobby = row.sid == info->getSid();
        // The sub-channel's template as subChannelTemplateId gives it, from the record
        // at hand.
        row.templateId = channel.getUInt32(nameid::dwTemplateId);
        row.templateName = channelTemplateName(row.templateId);
        row.bag = bag;
    }
    // The name, children and fallback count are looked up by the requested `sid`, while `current`
    // compares the record's sid, which may have been carried over from `previous`.
    row.name = sources.name(sid);
    row.current = row.sid == info->getSubSid();
    row.locked = channel.getBool(nameid::bHasPasswd);
    row.charge = channel.getBool(nameid::bIsChargeCh);
    row.reception = info->isReceptionChannel(static_cast<uint32_t>(sid));
    comptr<ILumoChannelSetting> setting =
        getComService<ILumoChannelSetting>(lumo::service::kChannelService);
    row.recommended = setting && setting->isRecommended(static_cast<uint32_t>(sid));
    row.hasChildren = sources.hasChildren(sid);
    const uint32_t count = channel.getUInt32(nameid::dwUserCount);
    // A zero count in the record falls back to the tree. For example, record 0 with tree 5 gives
    // 5; record 3 gives 3 whatever the tree holds.
    row.onlineUserCount = count != 0 ? count : sources.userCount(sid);
    // `bag` is compared by pointer, so a replaced record object counts as a change even with equal
    // content. `sid` and `lobby` are not compared, as they follow from the record.
    return !previous || previous->bag.get() != row.bag.get() || previous->name != row.name ||
           previous->current != row.current || previous->locked != row.locked ||
           previous->charge != row.charge || previous->reception != row.reception ||
           previous->recommended != row.recommended || previous->hasChildren != row.hasChildren ||
           previous->onlineUserCount != row.onlineUserCount ||
           previous->templateId != row.templateId || previous->templateName != row.templateName;
}

QVariantMap LumoChannelTreeNewViewChannelInfoConvertor::toVariantMap(
    const LumoChannelTreeNewViewChannelInfo& row) {
    return convertToVariantMap<LumoChannelTreeNewViewChannelInfoConvertor>(row);
}

QVariantMap LumoChannelTreeViewChannelInfoConvertor::toVariantMap(
    const LumoChannelTreeNewViewChannelInfo& row) {
    return convertToVariantMap<LumoChannelTreeViewChannelInfoConvertor>(row);
}
