// The page object "ChannelIpcCopydata": WM_COPYDATA text links with other desktop
// programs, one per client program name. A page makes a link with the class and name of
// its own message window and of the other program's window, sends texts to a program by
// name, and hears every text that arrives on any link through one signal. The friend
// module uses the same links (LumoChannel::ipcCopydata), through IpcTextLinks.
//
// A link takes only texts of its format sent from a window of the program's class;
// received texts are untrusted. Links live as long as this object. GUI thread only.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/core/ipctextlinks.h"

class IpcCopydata;

class LumoChannelIpcCopydata : public LumoChannelObject, public IpcTextLinks {
    Q_OBJECT
    Q_INTERFACES(IpcTextLinks)
public:
    LumoChannelIpcCopydata(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelIpcCopydata() override;

    // The link of `clientApp`; a second call for the same program changes nothing.
    Q_INVOKABLE void createIpcWindow(QString clientApp, QString clientClassName,
                                     QString clientWindowName, QString remoteClassName,
                                     QString remoteWindowName, quint32 copydataFormat);
    // Sends `msg` as UTF-8 over the link of `clientApp` (blocking up to 3000 ms on a
    // program that does not answer); failures are logged, not reported.
    Q_INVOKABLE void sendIpcMessage(QString clientApp, QString msg) override;

signals:
    void ipcCopydataMessage(const QString& msg);

public slots:
    // Every link hands its received texts here.
    void on_acceptMessage(const QString& msg);

private:
    std::map<QString, std::unique_ptr<IpcCopydata>> m_ipcCopydataMap;
};
