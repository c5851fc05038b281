/*
 * Turns a link followed on the login card into a decision that the caller carries out; nothing
 * here signs in, signs out or shows an alert itself. A link passes the scheme and page checks
 * first, then its host picks login or logout, and the network test can turn either into an alert.
 * Everything is static and keeps no state, so the outcome rests on the arguments alone.
 */
#include "app/cards/LoginLinkHandler.h"

#include "app/cards/CardLinkRouter.h"
#include "app/cards/LocalizedStrings.h"
#include "app/shell/Logging.h"

namespace svk {

namespace {
LoginLinkHandler::Decision offline(const char *key)
{
    LoginLinkHandler::Decision decision;
    decision.action = LoginLinkHandler::Action::Alert;
    decision.alertTitle = QStringLiteral("OBS!");
    decision.alertMessage = LocalizedStrings::text(QString::fromLatin1(key));
    decision.alertButton = QStringLiteral("Lukk");
    return decision;
}
} // namespace

QString LoginLinkHandler::hostAsWritten(const QString &address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon < 0 || !QStringView(address).mid(colon + 1).startsWith(u"//"))
        return {};
    const qsizetype start = colon + 3;
    qsizetype end = start;
    while (end < address.size() && address.at(end) != u'/' && address.at(end) != u'?' && address.at(end) != u'#')
        ++end;
    return address.mid(start, end - start);
}

LoginLinkHandler::Decision LoginLinkHandler::logout(bool connected)
{
    if (!connected)
        return offline(LocalizedStrings::CANNOT_LOGOUT_WITHOUT_NETWORK);
    Decision decision;
    decision.action = Action::Logout;
    return decision;
}

LoginLinkHandler::Decision LoginLinkHandler::decide(const QString &address, const QUrl &pageUrl, bool connected, bool signedIn)
{
    // QUrl would lower-case the host: the address is read as written.
    if (!address.startsWith(QLatin1String(INAPP) + u':') || !CardLinkRouter::isWebHostPage(pageUrl))
        return {};
    const QString host = hostAsWritten(address);
    if (host == QLatin1String("bankid") || host == QLatin1String("bankidmobil")) {
        // Asked before the network, so a signed-in customer without a connection gets no alert for
        // a login link either.
        if (signedIn) {
            logInfo(QStringLiteral("A login link followed while signed in; no second sign-in"), "LoginLinkHandler::decide");
            return {};
        }
        LoginMethod method = host == QLatin1String("bankid") ? LoginMethod::bankId() : LoginMethod::bankIdMobil();
        if (!connected)
            return offline(LocalizedStrings::CANNOT_LOGIN_WITHOUT_NETWORK);
        Decision decision;
        decision.action = Action::Login;
        decision.loginMethod = std::move(method);
        return decision;
    }
    if (host == QLatin1String("logout"))
        return logout(connected);
    return {};
}

} // namespace svk
