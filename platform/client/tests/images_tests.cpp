// The client's picture services as tests drive them.
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "client/testing.h"
#include "kzbase/commgr.h"

namespace ct = client::testing;

namespace {

// Records the name of each capture signal that reaches it, in arrival order, so one list can check
// both what was delivered and in what order.
class CaptureListener : public QObject {
    Q_OBJECT
public:
    QStringList heard;
public slots:
    void onSuccess() { heard << "success"; }
    void onCancel() { heard << "cancel"; }
};

TEST(ClientPictures, ServicesRecordTheirCallsAndAnswerWhatTestsSet) {
    ct::installClient();
    ct::ImageServices images = ct::installImageServices();
    comptr<IUnk> common;
    comMgr()->getServiceByName("com.lumo.commonservice", common);
    ASSERT_TRUE(common);

    images.saver->saveImageAs("/c/1", nullptr, "", "b.png");
    // A null argument is recorded as "null" and an empty string as nothing between two commas.
    EXPECT_EQ(images.saver->calls.calls(), QStringList{"saveAs(/c/1,null,,b.png)"});

    CaptureListener page;
    EXPECT_TRUE(images.capture->connectSignal(SIGNAL(screenCaptureSuccess()), &page,
                                              SLOT(onSuccess()), Qt::UniqueConnection));
    // An identical second connection under Qt::UniqueConnection must be refused and report false.
    EXPECT_FALSE(images.capture->connectSignal(SIGNAL(screenCaptureSuccess()), &page,
                                               SLOT(onSuccess()), Qt::UniqueConnection))
        << "unique";
    EXPECT_TRUE(images.capture->connectSignal(SIGNAL(screenCaptureCancel()), &page,
                                              SLOT(onCancel()), Qt::UniqueConnection));
    images.capture->startCapture();
    images.capture->succeed();
    images.capture->cancel();
    // succeed and cancel emit the two signals in that order, so the list mirrors that order.
    EXPECT_EQ(page.heard, (QStringList{"success", "cancel"}));
    EXPECT_TRUE(
        images.capture->disconnectSignal(SIGNAL(screenCaptureSuccess()), &page, SLOT(onSuccess())));
    EXPECT_EQ(images.capture->connections(SIGNAL(screenCaptureSuccess())), 0);
    EXPECT_EQ(images.capture->connections(SIGNAL(screenCaptureCancel())), 1);
    images.capture->file = "/t/c.jpg";
    QString file;
    images.capture->capturedFile(file);
    EXPECT_EQ(file, "/t/c.jpg");
    // mid(3) skips the three connectSignal records, the refused one included. The entry after them
    // is "start", so succeed and cancel leave no record. The disconnect record keeps Qt's 2 and 1
    // prefixes.
    EXPECT_EQ(
        images.capture->calls.calls().mid(3),
        (QStringList{"start", "disconnect(2screenCaptureSuccess(),1onSuccess())", "capturedFile"}));

    std::wstring url;
    std::wstring local;
    // The explicit length passes exactly the two bytes; an answer of 0 comes with a filled url.
    EXPECT_EQ(images.chatImages->imageFromBytes(std::string("XY", 2), url, local), 0);
    EXPECT_EQ(url, L"https://img.lumo.example/chat/1.png");
    // fileResult sets what imageFromFile answers. The url is cleared first so that the value left
    // by fromBytes cannot satisfy the check below.
    images.chatImages->fileResult = 3;
    url.clear();
    EXPECT_EQ(images.chatImages->imageFromFile(L"/p/a.png", url, local), 3);
    EXPECT_EQ(url, L"") << "nothing answered on refusal";
    EXPECT_EQ(images.chatImages->calls.calls(),
              (QStringList{"fromBytes(XY)", "fromFile(/p/a.png)"}));
}

}  // namespace

#include "images_tests.moc"
