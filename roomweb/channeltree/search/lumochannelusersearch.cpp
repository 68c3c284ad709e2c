/*
 * Serves a page's member search in the channel. searchByKeyword hands the keyword to
 * LumoChannelUserSearchData, whose searchFinished arrives in on_search_finished. That handler
 * turns each result into a map of uid, role, gender and nick and emits the list, or emits
 * resultNoChanged when the list equals the last one. locateUser sends a member in the user list to
 * the channel tree new view and any other member to the client. The constructor starts a repeating
 * 500 ms timer, prepares a precise single-shot 500 ms hand-off timer, and subscribes to the
 * client's search signals and to changes of six user properties.
 */
#include "roomweb/channeltree/search/lumochannelusersearch.h"

#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/sigslothelpers.h"

LumoChannelUserSearch::LumoChannelUserSearch(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelUserSearch", Reach::DynamicProperty),
      m_data(new LumoChannelUserSearchData(comRoot, this)) {
    m_data->setMaxResultCount(6);
    connect(&m_refresh, &QTimer::timeout, this, &LumoChannelUserSearch::on_updateUsers);
    m_refresh.start(500);
    // Precise: the answers of the first 500 ms reach the page together, and a coarse timer
    // may end up to 5 % early, between two of them.
    m_handOff.setTimerType(Qt::PreciseTimer);
    m_handOff.setSingleShot(true);
    m_handOff.setInterval(500);
    connect(&m_handOff, &QTimer::timeout, this, &LumoChannelUserSearch::on_delayHandResult);
    connect(m_data.data(), &LumoChannelUserSearchData::searchFinished, this,
            &LumoChannelUserSearch::on_search_finished);
    // If the channel service is missing now, subscribe leaves m_connected false, so a later call
    // can still connect.
    subscribe();
}

LumoChannelUserSearch::~LumoChannelUserSearch() = default;

comptr<ILumoChannelInfomation> LumoChannelUserSearch::channelInfo() const {
    return getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
}

void LumoChannelUserSearch::subscribe() {
    // Keeps the handlers from being connected twice.
    if (m_connected)
        return;
    comptr<ILumoChannelInfomation> info = channelInfo();
    if (!info)
        return;
    sigslotConnect(info->searchResult(), this, &LumoChannelUserSearch::onSearchResult);
    sigslotConnect(info->searchNotice(), this, &LumoChannelUserSearch::onSearchNotice);
    comptr<ILumoChannelUserList> users;
    // Without the user list the search signals stay connected and the object still counts as
    // subscribed.
    if (queryInterface(info, users)) {
        const std::vector<NAME_ID> watched = {
            nameid::strNickname,    nameid::dwRole,         nameid::bIsIgnoreText,
            nameid::bIsIgnoreVoice, nameid::bIsTextDisable, nameid::bIsVoiceDisable,
        };
        sigslotConnect(users->usersPropertyChanged(watched), this,
                       &LumoChannelUserSearch::onUsersPropertyChanged);
    }
    m_connected = true;
}

void LumoChannelUserSearch::onUsersPropertyChanged(IPropBagList* users) {
    // The search reads members when it needs them: the notice is only given back.
    comptr<IPropBagList> given;
    given.attach(users);
}

void LumoChannelUserSearch::searchByKeyword(QString keyword) {
    lumo::guarded("LumoChannelUserSearch::searchByKeyword", [&] {
        // An empty keyword is ignored, which keeps the last keyword and the last result.
        if (keyword.isEmpty() || !m_data)
            return;
        m_keyword = keyword;
        m_data->search(keyword);
    });
}

void LumoChannelUserSearch::on_search_finished(QList<LumoSearchResultInfoData> result) {
    // Compares the whole list in order; an equal list emits resultNoChanged and leaves
    // m_lastResult as it is.
    if (result == m_lastResult) {
        emit resultNoChanged();
        return;
    }
    m_lastResult = result;
    QVariantList data;
    for (const LumoSearchResultInfoData& found : result) {
        // uid reaches the page as a double, which is a JavaScript number.
        data.append(QVariantMap{{QStringLiteral("uid"), double(found.uid)},
                                {QStringLiteral("role"), int(found.role)},
                                {QStringLiteral("gender"), int(found.gender)},
                                {QStringLiteral("nick"), found.nick}});
    }
    emit searchFinished(data);
}

void LumoChannelUserSearch::locateUser(qreal uid) {
    lumo::guarded("LumoChannelUserSearch::locateUser", [&] {
        const uint64_t user = lumo::uidFromPage(uid);
        LUMO_LOG("CefChannelSearch", 1) << "locateUser, uid =" << qulonglong(user);
        comptr<ILumoChannelInfomation> info = channelInfo();
        if (!info)
            return;
        comptr<ILumoChannelUserList> users;
        queryInterface(info, users);
        // A member who is not in the user list, or any member when there is no list, is handed to
        // the client instead of the tree.
        if (!users || !users->getUserInfo(user)) {
            info->locateUserNotInChannel(user);
            return;
        }
        QObject* channel = parent();
        // Only a direct child named ChannelTreeNewView of that type is asked; without one, nothing
        // happens.
        QObject* child = channel
                             ? channel->findChild<QObject*>(QStringLiteral("ChannelTreeNewView"),
                                                            Qt::FindDirectChildrenOnly)
                             : nullptr;
        if (auto* view = qobject_cast<LumoChannelTreeNewView*>(child))
            view->locateUser(qreal(user));
    });
}
