// The stand-in client's services behind the utility object's links and client commands.
#include "client/testing.h"

namespace client::testing {

void UrlHelper::openWebPage(const std::wstring& encodedUrl, int kind, int flags) {
    // One arg() call: the encoded address holds "%3A" and the like.
    calls.record(QStringLiteral("open(%1,%2,%3)")
                     .arg(QString::fromStdWString(encodedUrl), QString::number(kind),
                          QString::number(flags)));
}

ChannelMessageLogic::ChannelMessageLogic() : m_listener(calls) {
    m_extraInfo.connect(&m_listener, &Listener::onExtraInfo);
}

void ChannelMessageLogic::Listener::onExtraInfo(const QString& value) {
    calls.record(QStringLiteral("extraInfo(%1)").arg(value));
}

CommandServices installCommandServices() {
    CommandServices c;
    c.urlHelper = make<UrlHelper>();
    c.messageLogic = make<ChannelMessageLogic>();
    setServiceInterface<ILumoUrlhelper>("com.lumo.commonservice", c.urlHelper);
    setServiceInterface<ILumoChannelMessageLogic>("com.lumo.channelservice", c.messageLogic);
    return c;
}

}  // namespace client::testing
