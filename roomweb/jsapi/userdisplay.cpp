#include "roomweb/jsapi/userdisplay.h"

#include <cmath>
#include <limits>

#include "roomweb/friend/common/base/comservice.h"
#include "roomweb/friend/common/base/nameids.h"

namespace {

// A member without a record is heard at full volume.
constexpr uint32_t kVolumeWithoutRecord = 100;

}  // namespace

comptr<ILumoChannelUserList> rulerUserList() {
    comptr<ILumoChannelUserList> list;
    queryInterface(getComService<ILumoChannelRulerChecker>(lumo::service::kChannelService), list);
    return list;
}

uint32_t userSpeakerVolume(const comptr<IPropBagWrapper>& bag) {
    // The member's volume is kept beside the ignore-voice flag, under the same name id.
    if (bag->hasSideValue(nameid::bIsIgnoreVoice))
        return bag->getSideValue(nameid::bIsIgnoreVoice);
    comptr<IChannelAudioLogic> audio =
        getComService<IChannelAudioLogic>(lumo::service::kChannelService);
    if (!audio)
        return 0;
    const double volume = audio->audioSetting().defaultVolume * 100;
    // Only a value the result can hold is converted; the rest would be undefined.
    if (!(volume > 0))
        return 0;
    if (volume >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(std::trunc(volume));
}

uint32_t userSpeakerVolumeByUid(uint64_t uid) {
    comptr<ILumoChannelUserList> list = rulerUserList();
    if (!list)
        return kVolumeWithoutRecord;
    comptr<IPropBagWrapper> bag = list->getUserInfo(uid);
    return bag ? userSpeakerVolume(bag) : kVolumeWithoutRecord;
}

void setUserSpeakerVolume(uint64_t uid, uint32_t volume) {
    comptr<ILumoChannelUserList> list = rulerUserList();
    if (!list)
        return;
    comptr<IPropBagWrapper> bag = list->getUserInfo(uid);
    if (!bag)
        return;
    bag->setSideValue(nameid::bIsIgnoreVoice, volume);
    list->setUserSpeakerVolume(uid, volume);
}

int levelIconIndex(uint32_t level) {
    if (level == 0)
        return -1;
    int digits = 1;
    uint32_t first = level;
    for (; first >= 4; first /= 4)
        ++digits;
    return 3 * digits + static_cast<int>(first) - 4;
}
