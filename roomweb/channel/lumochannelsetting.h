// The page object "channelSetting": saves a channel's or a sub-channel's settings through
// the client, updates the channel's slogan on the channel web service (a signed request
// with a login ticket), changes the own nickname, switches a channel's keyboard mode, and
// answers the main games a guild channel can choose from (a list fetched once, at
// construction).
//
// A child of the channel object, made with it and deleted with it. It reaches the client
// through the app's component root and holds no native connection; the bus's ticket
// answers reach it by slot name. GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <map>

#include "roomweb/channel/base/lumochannelobject.h"

// One entry of the guild game list.
struct GuildGame {
    int id = 0;
    QString name;
};
// The entries by group number, each group in reply order.
using GuildGames = std::map<uint32_t, QList<GuildGame>>;

namespace lumo {

// Reads the game list reply (XML, gzip-compressed or not) into `games`. A gzip body that
// inflates to more than 4 MiB is read as it came; XML that breaks off keeps the entries
// read before the break.
void readGuildGames(const QByteArray& reply, GuildGames& games);

}  // namespace lumo

class LumoChannelSetting : public LumoChannelObject {
    Q_OBJECT
public:
    explicit LumoChannelSetting(QObject* channel);

signals:
    // The slogan update finished, whatever its result.
    void updateSlogan();

private slots:
    void on_getZABTicket(uint cookie, QString data);
    void on_http_updateSloganInfoDone(bool bSuccessful);
    void on_downloadGuildMainGameTypeDone(bool bSuccessful);

public:
    // Always true, also when nothing could be written.
    Q_INVOKABLE bool applySetting(QVariantMap data);
    // The names of the group's entries in reply order; empty for an unknown group.
    Q_INVOKABLE QStringList getGuildMainGame(uint type);
    Q_INVOKABLE bool changeMyNick(QString nick);
    Q_INVOKABLE void changeKeyboardType(quint32 sid, quint32 type);

private:
    void _handleSlogan(const QVariantMap& data);
    void _requestUpdateSlogan(const QString& ticket);

    // The last slogan update's facts: what a later ticket answer sends.
    uint32_t m_sid = 0;
    bool m_showSlogan = false;
    QString m_slogan;
    GuildGames m_guildGames;
    // This object's number in the bus's ticket answers.
    const uint32_t m_cookie;
};
