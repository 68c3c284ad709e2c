// The URL check object: checks go to the client's checker, every rating comes back once.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "roomweb/pages/lumourlcheckstatus.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace ct = client::testing;

namespace {

TEST_F(UtilityTest, UrlCheckIsTheParentsPropertyUrlCheck) {
    // Made under the root, the object is named "UrlCheck" and the root's property of that name
    // points to it.
    auto* check = new LumoUrlCheckStatus(root.get());
    EXPECT_EQ(check->objectName(), "UrlCheck");
    EXPECT_EQ(root->property("UrlCheck").value<QObject*>(), check);
    const QMetaObject& meta = LumoUrlCheckStatus::staticMetaObject;
    // It adds exactly two meta methods of its own: the rating signal first, then checkUrl.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 2);
    EXPECT_EQ(meta.method(meta.methodOffset()).methodSignature(), "urlCheckedArrived(QString,int)");
    EXPECT_EQ(meta.method(meta.methodOffset() + 1).methodSignature(), "checkUrl(QString)");
}

TEST_F(UtilityTest, TwoChecksOneConnectionEachRatingOnce) {
    // Checks are only sent once the app is set up.
    ASSERT_TRUE(app()->init(true));
    auto* check = new LumoUrlCheckStatus(root.get());
    QSignalSpy rated(check, &LumoUrlCheckStatus::urlCheckedArrived);
    check->checkUrl("http://a.example/");
    check->checkUrl("http://b.example/");
    EXPECT_EQ(services.urlChecker->calls.calls(),
              (QStringList{"check(http://a.example/)", "check(http://b.example/)"}));
    // Two checks share one connection to the checker's ratings.
    EXPECT_EQ(services.urlChecker->receivers(), 1u);
    services.urlChecker->rate("http://a.example/", 2);
    // A rating for a URL this object never asked about is still sent on.
    services.urlChecker->rate("http://c.example/", -1);
    ASSERT_EQ(rated.size(), 2) << "ratings asked by others come too";
    EXPECT_EQ(rated[0], (QList<QVariant>{"http://a.example/", 2}));
    EXPECT_EQ(rated[1], (QList<QVariant>{"http://c.example/", -1}));
    delete check;
    // Deleting the object leaves the checker with no receiver.
    EXPECT_EQ(services.urlChecker->receivers(), 0u);
}

TEST_F(UtilityTest, ACheckerMissingAtFirstIsFoundLater) {
    auto* check = new LumoUrlCheckStatus(root.get());
    // With no app there is no root, so the check is dropped.
    check->checkUrl("http://a.example/");
    EXPECT_TRUE(services.urlChecker->calls.calls().isEmpty()) << "no app, no root";
    ASSERT_TRUE(app()->init(true));
    // A null checker interface drops this check as well.
    ct::setServiceInterface<ILumoCheckUrlStatus>("com.lumo.commonservice",
                                                 comptr<ct::UrlChecker>());
    check->checkUrl("http://a.example/");
    // The checker is looked up again for each check, so once the real interface is back, the next
    // check reaches it and its rating comes through.
    ct::setServiceInterface<ILumoCheckUrlStatus>("com.lumo.commonservice", services.urlChecker);
    QSignalSpy rated(check, &LumoUrlCheckStatus::urlCheckedArrived);
    check->checkUrl("http://b.example/");
    EXPECT_EQ(services.urlChecker->calls.calls(), QStringList{"check(http://b.example/)"});
    services.urlChecker->rate("http://b.example/", 1);
    EXPECT_EQ(rated.size(), 1);
}

}  // namespace
