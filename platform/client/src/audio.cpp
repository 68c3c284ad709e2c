// The stand-in client's audio side: the permission checker's speak questions and its
// asynchronous check, and the audio services on the channel service.
#include <QStringList>

#include "client/testing.h"

namespace client::testing {

void ChannelRulerChecker::setCurrent(uint32_t subSid, quint64 uid) {
    calls.record(QStringLiteral("current(%1,%2)").arg(subSid).arg(uid));
}

std::wstring ChannelRulerChecker::prepareRequest(const std::set<uint32_t>& kinds) {
    QStringList numbers;
    for (uint32_t kind : kinds)
        numbers << QString::number(kind);
    const QString text = numbers.join(QLatin1Char(','));
    calls.record(QStringLiteral("prepare({%1})").arg(text));
    return (QStringLiteral("kinds:") + text).toStdWString();
}

void ChannelRulerChecker::asyncCheck(uint32_t subSid, quint64 uid, uint32_t requester,
                                     const std::wstring& request) {
    calls.record(QStringLiteral("asyncCheck(%1,%2,%3,%4)")
                     .arg(subSid)
                     .arg(uid)
                     .arg(requester)
                     .arg(QString::fromStdWString(request)));
    lastRequester = requester;
}

AudioServices installAudioServices() {
    AudioServices s;
    s.logic = make<ChannelAudioLogic>();
    s.audio = make<ChannelAudio>();
    s.channelWindow = make<ChannelWindow>();
    const std::string channelService = "com.lumo.channelservice";
    setServiceInterface<IChannelAudioLogic>(channelService, s.logic);
    setServiceInterface<ILumoChannelAudio>(channelService, s.audio);
    setServiceInterface<ILumoChannelWindow>(channelService, s.channelWindow);
    return s;
}

}  // namespace client::testing
