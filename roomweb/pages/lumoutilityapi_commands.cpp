// The Utility object's links, client windows and client commands: each makes the client
// do something visible and answers nothing.
#include <QUrl>
#include <QVariant>
#include <limits>

#include "client/channelwindow.h"
#include "client/linkservices.h"
#include "client/ticket.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/messagebox.h"
#include "kzutility/json.h"
#include "kzutility/system.h"
#include "kzutility/text.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/pages/lumoutilityapi_p.h"

using namespace utility_detail;

namespace {

// These are the bus service names busCall looks up, passed as Latin-1.
constexpr char kMainframe[] = "MainframeService";
constexpr char kChannel[] = "ChannelService";

QVariant busCall(const char* service, const char* iface, const char* method,
                 const QVariantList& args = {}) {
    // The callers that need an answer read it with toBool, so an invalid QVariant from a failed
    // call reads as false.
    return gexBus()->directCall(QLatin1String(service), QLatin1String(iface), QLatin1String(method),
                                args);
}

// The leading decimal number of the text, as the C runtime reads a 64-bit number
// (blanks, a sign, digits); false when it does not fit in 32 bits unsigned.
bool leadingNumber32(const QString& text, quint32& out) {
    int i = 0;
    // A blank is a space or any character from '\t' to '\r': tab, newline, vertical tab, form feed
    // and carriage return.
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || (text.at(i) >= QLatin1Char('\t') &&
                                                                  text.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    quint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        value = value * 10 + quint64(text.at(i).unicode() - '0');
        // Checking after each digit keeps value below 2^32 before the next multiply, so value*10+9
        // never overflows 64 bits. "4294967295" passes; "4294967296" fails on its last digit.
        if (value > std::numeric_limits<quint32>::max())
            return false;
    }
    // "-0" is taken as 0, but "-7" is refused, because no negative value fits.
    if (negative && value != 0)
        return false;
    // Reading stops at the first non-digit, so " +12abc" gives 12. Text with no digits, even an
    // empty one, gives 0 and true.
    out = quint32(value);
    return true;
}

QWidget* channelFrame() {
    // Null when the service or its frame window is missing; the message boxes are then shown
    // without a parent.
    auto window = clientInterface<ILumoChannelWindow>(lumo::service::kChannelService);
    return window ? window->getChannelFrameWindow() : nullptr;
}

}  // namespace

// The address is built as text: Qt's query encoding leaves "+" as it is, which the
// server reads as a blank.
QString utility_detail::ssoJumpUrl(const QString& host, quint64 uid, const QString& url) {
    // toPercentEncoding leaves only unreserved characters as they are, so "&", "=" and "+" in url
    // cannot split the query; "a b&c" becomes "a%20b%26c".
    return QStringLiteral(
               "https://%1/lgn/jump/authentication.do"
               "?action=authenticate&appid=8795&lumouid=%2&busiUrl=%3")
        .arg(host, QString::number(uid), QString::fromLatin1(QUrl::toPercentEncoding(url)));
}

JoinParse utility_detail::parseJoinArgs(const QString& json, JoinArgs& out) {
    KZJsonDocument document;
    // On NotJson the fields of out are left as they were.
    if (!document.loadFromData(json.toUtf8()))
        return JoinParse::NotJson;
    // An array is a valid root too, but it names no channel.
    const KZJsonObject root = document.rootObject();
    if (!root.isValid() || root.isArray())
        return JoinParse::NotJson;
    // The texts are stored before the range check, so on OutOfRange the caller can still log what
    // the page sent.
    out.channelText = QString::fromStdWString(root.get(L"channelId"));
    out.subText = QString::fromStdWString(root.get(L"subId"));
    out.entrance = QString::fromStdWString(root.get(L"entrance"));
    if (out.entrance.isEmpty())
        out.entrance = QStringLiteral("glimmerdome");
    // The || short-circuits: when channelText fails, subText is not parsed and subId is left as it
    // was.
    if (!leadingNumber32(out.channelText, out.channelId) ||
        !leadingNumber32(out.subText, out.subId))
        return JoinParse::OutOfRange;
    return JoinParse::Ok;
}

// Without a ticket only web addresses go to the system: a file or program path would be
// run by it, and a page can write files.
void LumoUtilityApi::openUrl(QString url, bool needTicket) {
    if (needTicket) {
        // With a ticket the address is not checked here; it travels percent-encoded as busiUrl
        // inside a jump address on the login host.
        const QString jump = ssoJumpUrl(QStringLiteral(ROOMWEB_LOGIN_HOST), currentMyUid(), url);
        // This branch ends here, so the system opener below is used only for the path without a
        // ticket.
        busCall(kMainframe, "ILogin", "openUrl", {jump, 0});
        return;
    }
    if (!lumo::isWebAddress(url)) {
        LUMO_LOG(kTag, 1) << "refused, not a web address: " << url;
        return;
    }
    kzutility::system::openUrl(url.toStdWString());
}

void LumoUtilityApi::openGlimmerdomeTab(QString joinInfo) {
    // The mini tab is tried only on a large model. The channel service's tab opens whenever either
    // call answers false, including when the bus call fails.
    if (busCall(kMainframe, "commonUI", "isLargeModel").toBool() &&
        busCall(kMainframe, "commonUI", "openMiniGlimmerdomeTab", {joinInfo}).toBool())
        return;
    busCall(kChannel, "IChannel", "asyncOpenGlimmerdomeTab", {joinInfo});
}

void LumoUtilityApi::openFashionShowWeb(QString url) {
    // The whole address is URL-encoded before the helper gets it, and nothing happens without the
    // common service.
    if (auto helper = clientInterface<ILumoUrlhelper>(lumo::service::kCommonService))
        helper->openWebPage(kzutility::text::URLEncode(url.toStdWString()), 0, 0);
}

void LumoUtilityApi::openVipClientWindow() {
    // The page cannot change this ticket; the same fixed text is handled on every call.
    if (auto simulator = clientInterface<ILumoTicketSimulator>(lumo::service::kCommonService))
        simulator->handleTicket(QStringLiteral("kefu"),
                                QStringLiteral("lumo://kefu-[from=template_12_1_0]"));
}

void LumoUtilityApi::openMessageBox(QString title, QString content) {
    // This box is asynchronous and gets no callback, so the page learns nothing of the user's
    // answer.
    GexMessageBox::informationAsync(channelFrame(), title, content, GexMessageBox::Ok,
                                    GexMessageBox::NoButton, nullptr, nullptr);
}

void LumoUtilityApi::openWaringBox(QString title, QString content) {
    GexMessageBox::warningAsync(channelFrame(), title, content, GexMessageBox::Ok,
                                GexMessageBox::NoButton, nullptr, nullptr);
}

void LumoUtilityApi::openSharedDialog(QString innerHTML) {
    // The share dialog gets the fragment's plain text, not its HTML.
    busCall(kMainframe, "commonUI", "openShareDialog", {htmlPlainText(innerHTML), 2});
}

// A number that does not fit is refused rather than cut, which could join another
// channel; the entrance is encoded, so that a page adds no keys to the report.
void LumoUtilityApi::joinTemplateWithData(QString jsonArgs) {
    lumo::guarded("LumoUtilityApi::joinTemplateWithData", [&] {
        auto helper = clientInterface<ILumoDebusHelper>(lumo::service::kCommonService);
        if (!helper)
            return;
        JoinArgs args;
        const JoinParse parse = parseJoinArgs(jsonArgs, args);
        if (parse == JoinParse::NotJson)
            return;
        if (parse == JoinParse::OutOfRange) {
            LUMO_LOG(kTag, 1) << "refused, channelId=" << args.channelText
                              << ", subId=" << args.subText;
            return;
        }
        // With entrance "a&b=c" the report reads "entrance=a%26b%3Dc&sid=…", so the entrance
        // cannot add a key.
        const QString report = QStringLiteral("entrance=%1&sid=%2")
                                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(args.entrance)),
                                        QString::number(args.channelId));
        busCall(kChannel, "IChannel", "reportJoinChannelInfo", {report});
        // The page's JSON is passed on unchanged, after its numbers were checked.
        debusHelperInvoke(helper.get(), kChannel, "IChannel", "asyncTemplateJoinWithData",
                          {args.channelId, args.subId, args.channelId, jsonArgs});
    });
}

void LumoUtilityApi::debusCall(QString serviceName, QString interfaceName, QString methodName,
                               QVariantList list) {
    if (auto helper = clientInterface<ILumoDebusHelper>(lumo::service::kCommonService)) {
        // Each std::string from toClientText lives until the end of the full call expression, so
        // the c_str() pointers stay valid while debusHelperInvoke runs.
        debusHelperInvoke(helper.get(), lumo::toClientText(serviceName).c_str(),
                          lumo::toClientText(interfaceName).c_str(),
                          lumo::toClientText(methodName).c_str(), list);
    }
    // The call is logged even when the helper is missing and nothing was sent.
    LUMO_LOG(kTag, 1) << "serviceName=" << serviceName << " interfaceName=" << interfaceName
                      << " methodName=" << methodName << " size=" << list.size();
}

void LumoUtilityApi::handleExtraInfo(QString linkValue) {
    // The link value is sent as it is to whatever listens on the channel's extra-info signal.
    if (auto logic = clientInterface<ILumoChannelMessageLogic>(lumo::service::kChannelService))
        logic->extraInfoSignal()(linkValue);
}
