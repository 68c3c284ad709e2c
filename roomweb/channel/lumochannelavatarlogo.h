// The page object "ChannelAvatarLogo": the own avatar, which may be an animated picture.
// Pages call initialize; the object then tells them the own logo index, the picture's
// address and, from the picture the client downloads into its cache, the first frame as a
// PNG data URL with the number of frames and the total play time. While the picture is not
// yet readable a 200 ms timer tries again. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "roomweb/channel/base/lumochannelobject.h"

namespace lumo {

// What the client's user-information reply tells of a user's avatar.
struct AvatarReply {
    uint64_t id = 0;
    int logoIndex = 0;
    // The first non-empty of "hd_logo_100", "custom_logo", "hd_logo_144", "hd_logo_640".
    QString url;
};
// Reads a reply: {"uinfos": [<text of a JSON object with the members above>, ...]}, its
// first element. None, with the reason logged, when the text is not such a reply.
std::optional<AvatarReply> readAvatarReply(const std::string& json);

}  // namespace lumo

class LumoChannelAvatarLogo : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelAvatarLogo(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelAvatarLogo() override;

    // Connects the client's notices (once) and tells the own avatar; true.
    Q_INVOKABLE bool initialize();
    Q_INVOKABLE void queryUsersInfos();

signals:
    void avatarChanged(qreal uid, quint32 index, QString url, QString firstFrame,
                       quint32 totalFrames, quint32 totalTime);

public slots:
    // The bus signal "imInformationChanged" of "ImService"; `info` is not used.
    void on_logoChanged(QString info);
    void on_avtarTimeout();

private:
    void on_getcustomHeadImageDownloadCompile(uint64_t uid);
    void on_getDynamicHeadImageDownloadCompile(uint64_t uid);
    void _onHeadImageDownloaded(const char* which, uint64_t uid);
    void on_getUserInfoResponse(uint32_t code, const std::string& json, const std::string& context);
    void _queryUsersInfos();
    void _queryUsersInfosByProtocol();
    void _emitAvatar(uint64_t uid, uint32_t index, const QString& url);
    // Decodes the avatar file of `url` into the frame count, total time and first frame;
    // false (all emptied) while the file is missing, unreadable or not complete.
    bool _decode(const QString& url);
    // Logs and emits what is kept of the picture.
    void _tell(uint64_t uid, uint32_t index, const QString& url);

    // What is kept of the last decoded picture: pages are sent only these.
    quint32 m_frameCount = 0;
    quint32 m_totalTime = 0;
    QString m_firstFrame;

    // Made by initialize: before it a picture that cannot be read is not tried again.
    std::unique_ptr<QTimer> m_retryTimer;
    bool m_connected = false;
    // The context text of this object's queries.
    const uint32_t m_requestKey;
};
