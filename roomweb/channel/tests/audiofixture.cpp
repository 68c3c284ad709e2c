/*
 * Records each page-facing signal of LumoChannelAudio as one line of text in the fixture's heard
 * list, so tests can check the order and arguments of the signals as plain strings. listen runs
 * once, when audio() first makes the object. Two small factories build recorders for one and two
 * quint32 arguments, named after their signal, and signals of other shapes get their own lambdas.
 */
#include "roomweb/channel/tests/audiofixture.h"

#include <QVariantMap>

namespace {

// The cast to quint64 keeps large uids in integer form: {1001, 4294967296} gives "1001,4294967296"
// instead of a shortened exponent form for the second number.
QString uidsText(const QList<qreal>& uids) {
    QStringList parts;
    for (qreal uid : uids)
        parts << QString::number(quint64(uid));
    return parts.join(QLatin1Char(','));
}

QString tipText(const QVariantMap& map) {
    QStringList parts;
    // The keys always come in this order, and a missing key gives empty text after its "=", as in
    // "messageClick=".
    for (const char* key : {"code", "type", "message", "messageClick", "enableClick"})
        parts << QString::fromLatin1(key) + QLatin1Char('=') + map.value(key).toString();
    return parts.join(QLatin1Char(','));
}

}  // namespace

void AudioTest::listen(LumoChannelAudio* a) {
    using A = LumoChannelAudio;
    // one("muteSpeakerUpdated") returns a slot that records "muteSpeakerUpdated(1)" when it gets
    // 1; two does the same with both arguments, as in "accompanyStateUpdated(1,2)".
    const auto one = [this](const char* name) {
        return [this, name](quint32 value) {
            heard << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(value);
        };
    };
    const auto two = [this](const char* name) {
        return [this, name](quint32 first, quint32 second) {
            heard << QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(first).arg(second);
        };
    };
    QObject::connect(a, &A::muteSpeakerUpdated, one("muteSpeakerUpdated"));
    QObject::connect(a, &A::speakerVolumeUpdated, one("speakerVolumeUpdated"));
    QObject::connect(a, &A::muteMicphoneUpdated, one("muteMicphoneUpdated"));
    QObject::connect(a, &A::micphoneVolumeUpdated, one("micphoneVolumeUpdated"));
    QObject::connect(a, &A::micphoneStyleUpdated, one("micphoneStyleUpdated"));
    QObject::connect(a, &A::voiceChangeUpdated, one("voiceChangeUpdated"));
    QObject::connect(a, &A::micphoneLevel, one("micphoneLevel"));
    // Its key is a string, so it cannot use the quint32 helpers.
    QObject::connect(a, &A::speakStyleStateUpdated,
                     [this](QString key, quint32 style, quint32 state) {
                         heard << QStringLiteral("speakStyleStateUpdated(%1,%2,%3)")
                                      .arg(key)
                                      .arg(style)
                                      .arg(state);
                     });
    QObject::connect(a, &A::accompanyStateUpdated, two("accompanyStateUpdated"));
    QObject::connect(a, &A::audioBannedUpdated, one("audioBannedUpdated"));
    QObject::connect(a, &A::recordUpdated, one("recordUpdated"));
    QObject::connect(a, &A::talkingUpdated, one("talkingUpdated"));
    QObject::connect(a, &A::audioMessageTip, [this](const QVariantMap& map) {
        heard << QStringLiteral("audioMessageTip(%1)").arg(tipText(map));
    });
    // Written as "usersTalkingUpdated(1001,1002)", using the uid format from uidsText.
    QObject::connect(a, &A::usersTalkingUpdated, [this](const QList<qreal>& uids) {
        heard << QStringLiteral("usersTalkingUpdated(%1)").arg(uidsText(uids));
    });
    QObject::connect(a, &A::userStopTalking, [this](qreal uid) {
        heard << QStringLiteral("userStopTalking(%1)").arg(quint64(uid));
    });
    QObject::connect(a, &A::selfStartTalking,
                     [this] { heard << QStringLiteral("selfStartTalking()"); });
    QObject::connect(a, &A::selfStopTalking,
                     [this] { heard << QStringLiteral("selfStopTalking()"); });
}
