// The Utility object's links, client windows and client commands.
#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include "gexfw/framewindow.h"
#include "gexfw/messagebox.h"
#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// The bus calls after the first `from`.
QList<gt::BusCall> busCallsFrom(int from) {
    // mid past the list's end gives an empty list, so a start equal to the current size yields no
    // calls until new ones are made.
    return gt::busCalls().mid(from);
}

// Each call becomes one string of service, interface and method joined by slashes, so a whole
// sequence of calls compares against one literal list.
QStringList busMethods(int from) {
    QStringList methods;
    for (const gt::BusCall& call : busCallsFrom(from))
        methods << call.service + "/" + call.iface + "/" + call.method;
    return methods;
}

// A query value as a server reads a form: "+" is a blank, then percent-decoding.
QString formValue(const QString& query, const QString& key) {
    for (const QString& pair : query.split('&')) {
        if (pair.startsWith(key + "=")) {
            QByteArray value = pair.mid(key.size() + 1).toLatin1();
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return "<absent>";
}

// The command services are installed when the fixture is constructed, before gtest calls SetUp, so
// they already exist when start() creates the utility.
class CommandsTest : public UtilityTest {
protected:
    void SetUp() override {
        utility = start();
        // Taken after start(), so the calls that start-up makes are not counted as the test's own.
        bus = gt::busCalls().size();
    }
    LumoUtilityApi* utility = nullptr;
    int bus = 0;  // bus calls made before the test's own
    ct::CommandServices commands = ct::installCommandServices();
};

// With the second argument true and a uid set, the link is not opened directly. One ILogin openUrl
// call carries a jump address that embeds the uid and the target as busiUrl, plus a 0. The target
// holds '&', '+', an encoded blank, a fragment, a blank and non-ASCII text. busiUrl must therefore
// be encoded so that both a form decoder and QUrlQuery give the target back unchanged; a bare '+'
// would come back as a blank.
TEST_F(CommandsTest, ATicketedLinkJumpsThroughTheAccountServiceOverTheBus) {
    client.auth->uid = 42;
    const QString target = QString::fromUtf8("https://e.example/p?a=1&b=x+y%20z#top \xe4\xb8\xad");
    utility->openUrl(target, true);
    const auto calls = busCallsFrom(bus);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(busMethods(bus), QStringList{"MainframeService/ILogin/openUrl"});
    ASSERT_EQ(calls[0].args.size(), 2);
    EXPECT_EQ(calls[0].args[1], QVariant(0));
    const QString jump = calls[0].args[0].toString();
    const QString prefix = QStringLiteral(
        "https://" ROOMWEB_LOGIN_HOST
        "/lgn/jump/authentication.do?action=authenticate&appid=8795&lumouid=42&busiUrl=");
    EXPECT_TRUE(jump.startsWith(prefix)) << jump.toStdString();
    // Strict mode rejects characters that are not allowed in a URL, so the jump address must be
    // fully percent-encoded.
    const QUrl url(jump, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(formValue(url.query(QUrl::FullyEncoded), "busiUrl"), target);
    EXPECT_EQ(QUrlQuery(url).queryItemValue("busiUrl", QUrl::FullyDecoded), target);
    EXPECT_TRUE(kzutility::testing::openedUrls().empty());
}

// Only http or https with a host, in either letter case, reach the system opener. File paths,
// other schemes, a bare scheme and a leading blank are each refused with a log line, so nothing is
// trimmed or guessed.
TEST_F(CommandsTest, WithoutATicketOnlyWebAddressesReachTheSystem) {
    // clang-format off
    const struct { const char* url; bool opened; } rows[] = {
        {"https://a.example/x?y=1",        true},
        {"HTTP://A.example/",              true},
        {"file:///C:/Users/u/a.exe",       false},
        {"C:\\Users\\u\\a.exe",            false},
        {"\\\\server\\share\\a.exe",       false},
        {"/tmp/a.sh",                      false},
        {"javascript:alert(1)",            false},
        {"ftp://a.example/x",              false},
        {"http://",                        false},
        {" https://a.example/",            false},
    };
    // clang-format on
    std::vector<std::wstring> expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        // Opened rows are collected in row order, so the final comparison also checks that each
        // opening happens once and in call order.
        utility->openUrl(row.url, false);
        if (row.opened)
            expected.push_back(QString(row.url).toStdWString());
        else
            EXPECT_TRUE(log.contains(std::string("refused, not a web address: ") + row.url));
    }
    EXPECT_EQ(kzutility::testing::openedUrls(), expected);
    EXPECT_TRUE(busCallsFrom(bus).isEmpty()) << "never the bus";
}

// isLargeModel is asked first. Only a true answer leads to openMiniGlimmerdomeTab, and only a
// false answer from that leads to the fallback asyncOpenGlimmerdomeTab. A missing answer counts as
// not large, and every call but the first carries the tab argument.
TEST_F(CommandsTest, TheGlimmerdomeTabTriesTheMiniTabOnlyOnTheLargeModel) {
    // clang-format off
    const struct { const char* name; QVariant large; QVariant mini; QStringList calls; } rows[] = {
        {"not the large model", false, QVariant(), {"isLargeModel", "asyncOpenGlimmerdomeTab"}},
        {"no answer",           QVariant(), QVariant(), {"isLargeModel", "asyncOpenGlimmerdomeTab"}},
        {"the mini tab opened", true,  true,  {"isLargeModel", "openMiniGlimmerdomeTab"}},
        {"the mini tab failed", true,  false, {"isLargeModel", "openMiniGlimmerdomeTab", "asyncOpenGlimmerdomeTab"}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty QVariant leaves the call unanswered, which is what the second row relies on.
        gt::setBusAnswer("MainframeService", "commonUI", "isLargeModel", row.large);
        gt::setBusAnswer("MainframeService", "commonUI", "openMiniGlimmerdomeTab", row.mini);
        // Taken per row, so each row sees only the calls made by its own openGlimmerdomeTab.
        const int from = gt::busCalls().size();
        utility->openGlimmerdomeTab("j");
        QStringList methods;
        for (const gt::BusCall& call : busCallsFrom(from)) {
            methods << call.method;
            if (call.method != "isLargeModel") {
                EXPECT_EQ(call.args, QVariantList{"j"});
            }
        }
        EXPECT_EQ(methods, row.calls);
    }
    // The last row ends in the fallback, which goes to the channel service rather than to the
    // MainframeService interface that the two questions use.
    EXPECT_EQ(gt::busCalls().last().service, "ChannelService");
    EXPECT_EQ(gt::busCalls().last().iface, "IChannel");
}

// Each command goes to a different receiver. The page link is percent-encoded whole, ':' and '/'
// included, so 'a b' arrives as a%20b. The VIP window is a fixed command to the simulator, and
// extra info passes through unchanged. The shared dialog's HTML paragraphs become lines joined by
// a newline, sent with the number 2 in one commonUI call.
TEST_F(CommandsTest, ClientWindowsAndLinks) {
    utility->openFashionShowWeb("https://f.example/a b");
    EXPECT_EQ(commands.urlHelper->calls.calls(),
              QStringList{"open(https%3A%2F%2Ff.example%2Fa%20b,0,0)"});
    utility->openVipClientWindow();
    EXPECT_EQ(pages.simulator->calls.calls(),
              QStringList{"handle(kefu,lumo://kefu-[from=template_12_1_0])"});
    utility->handleExtraInfo("link:7");
    EXPECT_EQ(commands.messageLogic->calls.calls(), QStringList{"extraInfo(link:7)"});
    utility->openSharedDialog("<p>a</p><p>b</p>");
    ASSERT_EQ(busCallsFrom(bus).size(), 1);
    EXPECT_EQ(busMethods(bus), QStringList{"MainframeService/commonUI/openShareDialog"});
    EXPECT_EQ(busCallsFrom(bus)[0].args, (QVariantList{"a\nb", 2}));
}

// A box's parent is the channel window's frame while the channel service is registered. Both boxes
// have only an Ok button, no default button and no receiver.
TEST_F(CommandsTest, MessageBoxesAboveTheChannelWindowWhenThereIsOne) {
    GexFrameWindow frame;
    entry.channelWindow->frame = &frame;
    utility->openMessageBox("t1", "c1");
    // Removing the channel service between the two calls is what leaves the warning without a
    // parent.
    ct::removeService("com.lumo.channelservice");
    utility->openWaringBox("t2", "c2");
    const auto boxes = gt::shownBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].kind, "information");
    EXPECT_EQ(boxes[0].parent, &frame);
    EXPECT_EQ(boxes[0].title, "t1");
    EXPECT_EQ(boxes[0].text, "c1");
    EXPECT_EQ(boxes[0].buttons, int(GexMessageBox::Ok));
    EXPECT_EQ(boxes[0].defaultButton, int(GexMessageBox::NoButton));
    EXPECT_EQ(boxes[0].receiver, nullptr);
    EXPECT_EQ(boxes[1].kind, "warning");
    EXPECT_EQ(boxes[1].parent, nullptr);
    EXPECT_EQ(boxes[1].text, "c2");
}

// numbers holds the three unsigned values expected before the JSON in the late-bound call, and
// report the text sent to reportJoinChannelInfo.
struct JoinCase {
    const char* name;
    const char* json;
    const char* report;  // null: nothing is called
    QVariantList numbers;
};

// channelId and subId may be JSON numbers or texts. A text counts by its leading digits after
// blanks, so ' 12ab' gives 12, and a missing member gives 0. The report carries the entrance and a
// sid equal to the channel; the entrance defaults to glimmerdome and is percent-encoded, so
// 'a&b=c' becomes a%26b%3Dc. The late-bound call takes channel, sub-channel, channel again and the
// raw JSON. Input that is not an object, is negative or exceeds 4294967295 stops both calls.
TEST_F(CommandsTest, JoiningWithTemplateData) {
    // clang-format off
    const JoinCase rows[] = {
        {"numbers as texts", R"({"channelId":"123","subId":"0"})",
         "entrance=glimmerdome&sid=123", {123u, 0u, 123u}},
        {"numbers and an entrance with delimiters", R"({"channelId":123,"subId":5,"entrance":"a&b=c"})",
         "entrance=a%26b%3Dc&sid=123", {123u, 5u, 123u}},
        {"leading digits, and the largest number", R"({"channelId":" 12ab","subId":"4294967295"})",
         "entrance=glimmerdome&sid=12", {12u, 4294967295u, 12u}},
        {"no members", R"({})", "entrance=glimmerdome&sid=0", {0u, 0u, 0u}},
        {"not JSON", "channelId=123", nullptr, {}},
        {"not an object", "[123]", nullptr, {}},
        {"a channel beyond 32 bits", R"({"channelId":"4294967296"})", nullptr, {}},
        {"a number beyond 32 bits", R"({"channelId":1e20})", nullptr, {}},
        {"a negative sub-channel", R"({"channelId":"1","subId":"-1"})", nullptr, {}},
    };
    // clang-format on
    for (const JoinCase& row : rows) {
        SCOPED_TRACE(row.name);
        const int from = gt::busCalls().size();
        // Cleared per row so the size checks count only this row's call.
        client.debus->calls.clear();
        utility->joinTemplateWithData(row.json);
        if (!row.report) {
            EXPECT_TRUE(busCallsFrom(from).isEmpty());
            EXPECT_TRUE(client.debus->calls.empty());
            continue;
        }
        ASSERT_EQ(busCallsFrom(from).size(), 1);
        EXPECT_EQ(busMethods(from), QStringList{"ChannelService/IChannel/reportJoinChannelInfo"});
        EXPECT_EQ(busCallsFrom(from)[0].args, QVariantList{row.report});
        ASSERT_EQ(client.debus->calls.size(), 1u);
        const auto& call = client.debus->calls[0];
        EXPECT_EQ(call.service, "ChannelService");
        EXPECT_EQ(call.iface, "IChannel");
        EXPECT_EQ(call.method, "asyncTemplateJoinWithData");
        EXPECT_EQ(call.args, row.numbers + QVariantList{row.json});
        // QVariant compares numbers across types, so the type is checked on its own: the values
        // must travel as 32-bit unsigned, not as int or double.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(call.args[i].userType(), QMetaType::UInt);
    }
    // A refusal logs the values as given. That row has no subId, so the logged text ends where its
    // value would be.
    EXPECT_TRUE(log.contains("refused, channelId=4294967296, subId="));
    EXPECT_TRUE(log.contains("refused, channelId=1, subId=-1"));

    // Without the common service's bus helper, even a valid request sends nothing.
    ct::removeService("com.lumo.commonservice");
    const int from = gt::busCalls().size();
    utility->joinTemplateWithData(R"({"channelId":"123"})");
    EXPECT_TRUE(busCallsFrom(from).isEmpty()) << "nothing without the bus helper";
}

// The call reaches the helper with its service, method and arguments. After the helper is removed
// nothing is recorded, but the log line is still written for both calls.
TEST_F(CommandsTest, LateBoundCallsAreLoggedWithOrWithoutTheHelper) {
    client.debus->calls.clear();
    utility->debusCall("S", "I", "M", {1, "two"});
    ASSERT_EQ(client.debus->calls.size(), 1u);
    EXPECT_EQ(client.debus->calls[0].service, "S");
    EXPECT_EQ(client.debus->calls[0].method, "M");
    EXPECT_EQ(client.debus->calls[0].args, (QVariantList{1, "two"}));
    ct::removeService("com.lumo.commonservice");
    utility->debusCall("S", "I", "M", {1, 2});
    EXPECT_EQ(client.debus->calls.size(), 1u);
    // Both calls had two arguments, so the same line appears twice, once per call.
    EXPECT_EQ(log.find("serviceName=S interfaceName=I methodName=M size=2").size(), 2u);
}

}  // namespace
