// The least a tree view must do on every run for the users of its window whose display
// data it keeps, whatever it keeps of them: look up each user's record, read the fields a
// row is compared on through the client's typed getters, ask the channel window for the
// nick colour and the voice information whether the user speaks, and compare each with
// what the last run read, in place. The display nick and signature are not made: within a
// run they follow from the nick and the signature. A user new to the window is read whole
// and mapped, as a changed row is. The benchmarks' fair bound of the tree views.
#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/uid.h"
#include "kzbase/unk.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace bench {

class FairUserRows {
public:
    FairUserRows()
        : m_users(getComService<ILumoChannelUserList>(lumo::service::kChannelService)),
          m_window(getComService<ILumoChannelWindow>(lumo::service::kChannelService)),
          m_voice(getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService)),
          m_audio(getComService<IChannelAudioLogic>(lumo::service::kChannelService)),
          m_channel(getComService<ILumoChannelInfomation>(lumo::service::kChannelService)),
          m_args{kTreeNickColour, QVariant::fromValue<quint64>(0),
                 QVariant::fromValue(static_cast<void*>(&m_colour))} {}

    // One run over the window's users, `uids` in ascending order: answers the maps of the
    // users new to the window; `changed` counts every row found changed.
    QVariantList refresh(const QList<UID_T>& uids, int& changed) {
        m_rules.clear();
        std::vector<Shown>& previous = m_kept[0];
        std::vector<Shown>& current = m_kept[1];
        current.resize(size_t(uids.size()));
        QVariantList maps;
        size_t cursor = 0;
        for (int i = 0; i < uids.size(); ++i) {
            const UID_T uid = uids[i];
            while (cursor < previous.size() && previous[cursor].uid < uid)
                ++cursor;
            const comptr<IPropBagWrapper> bag = m_users->getUserInfo(uid);
            if (!bag)
                continue;
            Shown& row = current[size_t(i)];
            if (cursor < previous.size() && previous[cursor].uid == uid) {
                // Taken over whole; the uids are distinct, so the scan moves past it.
                std::swap(row, previous[cursor++]);
                changed += compare(bag, row) ? 1 : 0;
            } else {
                maps.append(readWhole(bag.get(), row));
                ++changed;
            }
        }
        std::swap(previous, current);
        return maps;
    }

private:
    // The channel window's purpose for the tree's nick colours.
    static constexpr int kTreeNickColour = 2;

    // What a row is compared on, as the client gives it; the colour as the window wrote it
    // without its alpha, which pages do not get.
    struct Shown {
        UID_T uid = 0;
        uint64_t lumoNumber = 0;
        QString nickname;
        QString signature;
        uint32_t pid = 0;
        uint32_t rewardsPoint = 0;  // the level follows from it
        uint32_t activity = 0;
        uint32_t role = 0;
        uint32_t rewardsPointInChannel = 0;
        uint32_t speakVolume = 0;
        uint32_t colour = 0;
        uint8_t gender = 0;
        uint8_t vipLevel = 0;
        bool bindedPhone = false;
        bool vip = false;
        bool vipFace = false;
        bool superVip = false;
        bool purpleDiamond = false;
        bool enableVoice = false;
        bool enableText = false;
        bool speaking = false;
        bool ignoreVoice = false;
        bool ignoreText = false;
        bool settled = false;
    };

    template <typename T>
    static void keep(T& kept, T value, bool& changed) {
        if (kept == value)
            return;
        kept = value;
        changed = true;
    }

    // A text of the record against the kept one, unit by unit, converted only when it
    // differs.
    static void keepText(QString& kept, const wchar_t* text, bool& changed) {
        if (!text)
            text = L"";
        const QChar* unit = kept.constData();
        int i = 0;
        for (; text[i] != 0 && i < kept.size() && unit[i].unicode() == uint32_t(text[i]); ++i) {
        }
        if (text[i] == 0 && i == kept.size())
            return;
        kept = QString::fromWCharArray(text);
        changed = true;
    }

    // The rules of the sub-channel, read once a run.
    const PropBagReader::SubChannelRules& rules(uint32_t sid) {
        for (const auto& known : m_rules)
            if (known.first == sid)
                return known.second;
        m_rules.emplace_back(sid,
                             PropBagReader::SubChannelRules::of(
                                 m_channel ? m_channel->getSubChannelInfo(sid).get() : nullptr));
        return m_rules.back().second;
    }

    uint32_t colourOf(UID_T uid) {
        m_colour = 0xFF000000u;
        m_args[1] = QVariant::fromValue<quint64>(uid);
        m_window->request(0, m_args);
        return m_colour & 0xFFFFFFu;
    }

    bool compare(const comptr<IPropBagWrapper>& bag, Shown& kept) {
        bool changed = false;
        keep(kept.uid, UID_T(bag->getUInt64(nameid::dwUid)), changed);
        const uint32_t pid = bag->getUInt32(nameid::dwPid);
        keep(kept.pid, pid, changed);
        keepText(kept.nickname, bag->getString(nameid::strNickname), changed);
        keep(kept.gender, bag->getByte(nameid::btSex), changed);
        keepText(kept.signature, bag->getString(nameid::strSign), changed);
        keep(kept.bindedPhone, bag->getBool(nameid::bIsBindMobile) != 0, changed);
        keep(kept.vip, bag->getBool(nameid::bIsVip) != 0, changed);
        keep(kept.vipLevel, std::min<uint8_t>(bag->getByte(nameid::btVipLevel), 9), changed);
        keep(kept.vipFace, bag->getBool(nameid::bVipFace) != 0, changed);
        keep(kept.superVip, bag->getBool(nameid::bSuperVipName) != 0, changed);
        keep(kept.purpleDiamond, bag->getBool(nameid::bPurpleDiamond) != 0, changed);
        keep(kept.lumoNumber, bag->getUInt64(nameid::dwLumoId), changed);
        keep(kept.rewardsPoint, bag->getUInt32(nameid::dwUinfoJifen), changed);
        keep(kept.activity, bag->getUInt32(nameid::dwActive), changed);
        const uint32_t role = bag->getUInt32(nameid::dwRole);
        keep(kept.role, role, changed);
        keep(kept.rewardsPointInChannel, bag->getUInt32(nameid::dwSmemberJifen), changed);
        // Who may speak and type: the user's own flags, then the sub-channel's rules by role.
        const bool ignoreVoice = bag->getBool(nameid::bIsIgnoreVoice) != 0;
        const bool ignoreText = bag->getBool(nameid::bIsIgnoreText) != 0;
        const PropBagReader::SubChannelRules& sub = rules(pid);
        const bool voice = !ignoreVoice && bag->getBool(nameid::bIsVoiceDisable) == 0 &&
                           sub.allowVoice(int32_t(role));
        const bool text = !ignoreText && bag->getBool(nameid::bIsTextDisable) == 0 &&
                          sub.allowText(int32_t(role));
        keep(kept.enableVoice, voice, changed);
        keep(kept.enableText, text, changed);
        keep(kept.speaking, m_voice && m_voice->isUserSpeaking(kept.uid), changed);
        keep(kept.speakVolume, userSpeakerVolume(m_audio.get(), bag), changed);
        keep(kept.ignoreVoice, ignoreVoice, changed);
        keep(kept.ignoreText, ignoreText, changed);
        keep(kept.colour, colourOf(kept.uid), changed);
        keep(kept.settled, bag->getBool(nameid::bIsSettle) != 0, changed);
        return changed;
    }

    // A user new to the window: its row read whole and mapped, what it is compared on
    // kept from the row.
    QVariantMap readWhole(IPropBagWrapper* bag, Shown& kept) {
        LumoChannelTreeViewUserInfo row;
        readTreeViewUserInfo(bag, row, m_sources, nullptr);
        kept.uid = row.uid;
        kept.lumoNumber = row.lumoNumber;
        kept.nickname = row.nickname;
        kept.signature = row.signature;
        kept.pid = uint32_t(row.pid);
        kept.rewardsPoint = row.rewardsPoint;
        kept.activity = row.activity;
        kept.role = uint32_t(row.role);
        kept.rewardsPointInChannel = row.rewardsPonitInChannel;
        kept.speakVolume = row.speakVolume;
        kept.colour = row.nickColor.midRef(1).toUInt(nullptr, 16);
        kept.gender = uint8_t(row.gender);
        kept.vipLevel = uint8_t(row.vipLevel);
        kept.bindedPhone = row.bindedPhone;
        kept.vip = row.vip;
        kept.vipFace = row.vipFace;
        kept.superVip = row.superVip;
        kept.purpleDiamond = row.purpleDiamond;
        kept.enableVoice = row.enableVoice;
        kept.enableText = row.enableText;
        kept.speaking = row.speaking;
        kept.ignoreVoice = row.ignoreVoice;
        kept.ignoreText = row.ignoreText;
        kept.settled = row.settled;
        return LumoChannelTreeNewViewUserInfo::VariantConvertor::toVariantMap(row);
    }

    const comptr<ILumoChannelUserList> m_users;
    const comptr<ILumoChannelWindow> m_window;
    const comptr<ILumoChannelVoiceInfo> m_voice;
    const comptr<IChannelAudioLogic> m_audio;
    const comptr<ILumoChannelInfomation> m_channel;
    uint32_t m_colour = 0;  // the window writes the colour here
    QVariantList m_args;
    std::vector<std::pair<uint32_t, PropBagReader::SubChannelRules>> m_rules;
    std::vector<Shown> m_kept[2];  // previous and current, each by ascending uid
    UserRowSources m_sources;      // for users read whole
};

}  // namespace bench
