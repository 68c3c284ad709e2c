// The huge channel's search: the client's servers find the members, the answer is
// handed to the page 500 ms later, and the members handed out are read again every
// 500 ms.
#include <QCoreApplication>
#include <algorithm>

#include "gexfw/messagebox.h"
#include "roomweb/channeltree/search/lumochannelusersearch.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

// The text shown for a rejected result code; null for a code that shows no box.
const char* rejectionText(quint8 code) {
    // Codes 1 and 2 share one text; a code with no case here, such as 17, is still rejected by
    // on_delayHandResult but shows no box.
    switch (code) {
        case 1:
        case 2:
            // QT_TRANSLATE_NOOP only marks the text for extraction under the LumoChannelUserSearch
            // context and yields it untranslated; tr(text) in on_delayHandResult looks up the
            // translation in that context when the box is shown.
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond visitor can search user in huge channel!");
        case 3:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond tmpvip can search user in huge channel!");
        case 4:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond vip can search user in huge channel!");
        case 5:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond member can search user in huge channel!");
        case 6:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond cmanager can search user in huge channel!");
        case 7:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond pmanager can search user in huge channel!");
        case 8:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond manager can search user in huge channel!");
        case 9:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond vice owner can search user in huge channel!");
        case 10:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond owner can search user in huge channel!");
        case 11:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond kefu can search user in huge channel!");
        case 12:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond police can search user in huge channel!");
        case 13:
            return QT_TRANSLATE_NOOP(
                "LumoChannelUserSearch",
                "Only user whose role beyond sa can search user in huge channel!");
        case 255:
            return QT_TRANSLATE_NOOP("LumoChannelUserSearch",
                                     "Servers are busy, please try again later!");
        default:
            return nullptr;
    }
}

// Codes 0, 14, 15 and 16 hand the found members to the page, and every other code takes the
// rejection path; none of these four has a text in rejectionText.
bool accepted(quint8 code) {
    return code == 0 || code == 14 || code == 15 || code == 16;
}

}  // namespace

// Every field takes part, so refreshDelivered sends a member again when any one of them changes,
// speakingState alone included.
bool HugeChannelSearchHit::operator==(const HugeChannelSearchHit& other) const {
    return uid == other.uid && pid == other.pid && role == other.role && gender == other.gender &&
           nick == other.nick && speakingState == other.speakingState &&
           needRedName == other.needRedName;
}

// uid and pid go out as qulonglong so 64-bit values stay whole; role, gender and speakingState go
// out as int.
QVariantMap HugeChannelSearchHit::toVariantMap() const {
    return {{QStringLiteral("uid"), qulonglong(uid)},
            {QStringLiteral("pid"), qulonglong(pid)},
            {QStringLiteral("role"), int(role)},
            {QStringLiteral("gender"), int(gender)},
            {QStringLiteral("speakingState"), int(speakingState)},
            {QStringLiteral("nick"), nick},
            {QStringLiteral("needRedName"), needRedName}};
}

// The keyword is stored before the request so that onSearchResult accepts answers for it, and the
// earlier keyword's hits are dropped so the next hand-off lists only this search's members. An
// empty keyword or missing channel information returns before any of this, and the earlier search
// stays as it was.
void LumoChannelUserSearch::hugeChannelSearch(QString keyword) {
    lumo::guarded("LumoChannelUserSearch::hugeChannelSearch", [&] {
        LUMO_LOG("CefChannelSearch", 1) << "hugeChannelSearch, keyword =" << keyword;
        if (keyword.isEmpty())
            return;
        subscribe();
        comptr<ILumoChannelInfomation> info = channelInfo();
        if (!info)
            return;
        m_keyword = keyword;
        info->searchHugeChannelUsers(keyword.toStdWString());
        m_delivered.clear();
        m_hits.clear();
        // Members found for an earlier keyword are not this search's.
        m_pending.clear();
        // Stopping the timer drops an earlier keyword's answer that was still waiting to be handed
        // off.
        m_handOff.stop();
    });
}

// The continuation point is m_hits.lastKey(), the largest uid found so far, because QMap keeps its
// keys in ascending order; it is not the member last in the page's sorted list.
void LumoChannelUserSearch::hugeChannelSearchMore() {
    lumo::guarded("LumoChannelUserSearch::hugeChannelSearchMore", [&] {
        LUMO_LOG("CefChannelSearch", 1) << "hugeChannelSearchMore, keyword =" << m_keyword;
        // Without a hit there is nothing to continue after.
        if (m_keyword.isEmpty() || m_hits.isEmpty())
            return;
        if (comptr<ILumoChannelInfomation> info = channelInfo())
            info->searchMore(m_keyword.toStdWString(), m_hits.lastKey());
    });
}

// An answer for another keyword is dropped. Answers that arrive before the hand-off fires are
// merged: their new uids queue in arrival order, duplicates are skipped by linear scans, and only
// the latest code is kept, so answers at 0 ms and 300 ms reach the page in one hand-off.
void LumoChannelUserSearch::onSearchResult(std::vector<uint64_t> uids, std::wstring keyword,
                                           uint8_t code) {
    lumo::guarded("LumoChannelUserSearch::onSearchResult", [&] {
        if (QString::fromStdWString(keyword) != m_keyword)
            return;
        // A member is pending or handed out once.
        for (uint64_t uid : uids) {
            if (!m_delivered.contains(uid) && !m_pending.contains(uid))
                m_pending.append(uid);
        }
        m_resultCode = code;
        if (!m_handOff.isActive())
            m_handOff.start();
        LUMO_LOG("CefChannelSearch", 1) << "onSearchResult, keyword =" << m_keyword
                                        << ", results.size =" << uids.size() << ", res =" << code;
    });
}

// The nick comes from the user list's nick text through defaultNick, not from the record's
// nickname, and pid comes from getUserSubSid. Speaking wins over the permissions: a speaking
// member is 1 even when text or voice is disabled.
bool LumoChannelUserSearch::fillHit(HugeChannelSearchHit& hit) const {
    comptr<ILumoChannelUserList> users = channelUserList();
    comptr<IPropBagWrapper> bag = users ? users->getUserInfo(hit.uid) : comptr<IPropBagWrapper>();
    if (!bag)
        return false;
    const PropBagReader user(bag.get());
    hit.nick = lumoutils::defaultNick(QString::fromStdWString(users->getNickText(hit.uid)));
    hit.role = user.getUInt32(nameid::dwRole);
    hit.gender = user.getByte(nameid::btSex);
    hit.needRedName =
        user.has(nameid::bVipChannelRedName) && user.getBool(nameid::bVipChannelRedName);
    hit.pid = users->getUserSubSid(hit.uid, 1);
    comptr<ILumoChannelVoiceInfo> voice;
    if (queryInterface(users, voice) && voice->isUserSpeaking(hit.uid))
        hit.speakingState = 1;
    else if (user.isEnableTextInChannel() && user.isEnableVoiceInChannel())
        hit.speakingState = 0;
    else
        hit.speakingState = 2;
    return true;
}

// Each hit is rebuilt on a copy of the stored one and compared with it, so only members whose
// fields moved are stored and returned; a delivered member who starts speaking goes from 2 or 0 to
// 1 and yields one map.
QVariantList LumoChannelUserSearch::refreshDelivered() {
    QVariantList changed;
    for (quint64 uid : qAsConst(m_delivered)) {
        HugeChannelSearchHit hit = m_hits.value(uid);
        hit.uid = uid;
        // A member who left keeps his last record and is not sent again.
        if (fillHit(hit) && hit != m_hits.value(uid)) {
            m_hits.insert(uid, hit);
            changed.append(hit.toVariantMap());
        }
    }
    return changed;
}

// The ids are joined with no separator in m_delivered's sorted order: uid 255 gives
// 00000000000000ff, and two members give 32 bytes.
QByteArray LumoChannelUserSearch::deliveredIds() const {
    if (m_delivered.isEmpty())
        return QByteArrayLiteral("0");
    QByteArray ids;
    ids.reserve(m_delivered.size() * 16);
    for (quint64 uid : m_delivered)
        ids += QByteArray::number(uid, 16).rightJustified(16, '0');
    return ids;
}

// Roles compare as signed 32-bit numbers, so a role with the top bit set sorts after all others,
// and nicks compare by UTF-16 code units, case-sensitive; std::sort is not stable, so members with
// equal role and nick may swap between hand-offs.
void LumoChannelUserSearch::sortDelivered() {
    // Higher roles first, then by nick; a member without a hit counts as an empty one.
    std::sort(m_delivered.begin(), m_delivered.end(), [this](quint64 a, quint64 b) {
        const HugeChannelSearchHit ha = m_hits.value(a);
        const HugeChannelSearchHit hb = m_hits.value(b);
        if (ha.role != hb.role)
            return qint32(ha.role) > qint32(hb.role);
        return ha.nick < hb.nick;
    });
}

// A rejection reports the ids already handed out, with no data and kRejected, and leaves the
// queued uids in m_pending. Otherwise changes to earlier members are collected first so that one
// emission carries them with the new ones; a new member whose record is missing is handed out with
// only its uid filled. Sorting comes last so that the ids place new members among the old by role
// and nick.
void LumoChannelUserSearch::on_delayHandResult() {
    lumo::guarded("LumoChannelUserSearch::on_delayHandResult", [&] {
        if (!accepted(m_resultCode)) {
            if (const char* text = rejectionText(m_resultCode)) {
                GexMessageBox::informationAsync(nullptr, tr("Notice"), tr(text), GexMessageBox::Ok,
                                                GexMessageBox::NoButton, nullptr, nullptr);
            }
            emit hugeChannelSearchFinished(deliveredIds(), QVariantList(), kRejected);
            return;
        }
        // An answer holding only uids already handed out ends here: the page gets the unchanged
        // ids and the code.
        if (m_pending.isEmpty()) {
            emit hugeChannelSearchFinished(deliveredIds(), QVariantList(), m_resultCode);
            return;
        }
        QVariantList data = refreshDelivered();
        for (quint64 uid : qAsConst(m_pending)) {
            HugeChannelSearchHit hit;
            hit.uid = uid;
            fillHit(hit);
            m_hits.insert(uid, hit);
            data.append(hit.toVariantMap());
            m_delivered.append(uid);
        }
        m_pending.clear();
        sortDelivered();
        emit hugeChannelSearchFinished(deliveredIds(), data, m_resultCode);
    });
}

// A refresh is sent only when something changed; its ids are empty, which no hand-off sends, since
// a hand-off sends at least "0", and its resCode is kRefreshed.
void LumoChannelUserSearch::on_updateUsers() {
    lumo::guarded("LumoChannelUserSearch::on_updateUsers", [&] {
        const QVariantList changed = refreshDelivered();
        if (!changed.isEmpty())
            emit hugeChannelSearchFinished(QByteArray(), changed, kRefreshed);
    });
}
