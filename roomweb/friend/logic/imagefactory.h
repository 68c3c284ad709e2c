// The friend module's picture cache at work: a provider that finds a web picture's local
// file and loads it, and the reply slots of requests made with the factory as receiver.
// A download's answer is stored in the cache file noted for its address and announced
// (imageDone); an upload's answer gives the stored picture's address (imgUplaodDone).
//
// A logic module of the friend module, made and deleted with the logic list; nothing else
// refers to it. GUI thread only.
#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "roomweb/friend/module/moduleinstantiation.h"
#include "roomweb/friend/service/trackable.h"

class KZHttpResponse;

namespace logic {

// Reads the answer to an image upload as the friend module's reply slots do, logging the
// id, the body and the result under the caller's `function` (its __PRETTY_FUNCTION__):
// the stored picture's address, empty for a failed upload or a reply that is not JSON.
QString readUploadReply(KZHttpResponse& response, quint32 id, bool succ, const char* function);

class WebImageProvider {
public:
    // The argument that carries the picture's address or local path.
    static constexpr int kUrlKey = 5;

    virtual ~WebImageProvider() = default;
    // Loads the picture named under kUrlKey into `out`: a web address from its cache
    // file, or when there is none from the UI framework's cache; anything else as a path.
    virtual void load(QImage& out, const QMap<int, QVariant>& args);
};

class ImageFactory : public QObject, public xsignals::trackable {
    Q_OBJECT
public:
    ImageFactory();
    ~ImageFactory() override;

    // Notes where the answer of a download of `url` is to be stored; whoever asks for the
    // download with on_downloadDone as its slot notes it first.
    void addPendingDownload(const QString& url, const QString& localFile);
    // The provider under `key` (0: the web pictures' provider); null for another key.
    WebImageProvider* provider(int key) const;

signals:
    void imageDone(QString url, QString localFile);
    void imgUplaodDone(quint32 id, QString imgUrl);

public slots:
    void on_downloadDone(bool successed);
    void on_uploadResponse(bool succ);

private:
    std::map<QString, QString> m_pendingDownloads;
    std::map<int, std::unique_ptr<WebImageProvider>> m_providers;
};

}  // namespace logic
