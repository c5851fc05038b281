#include "app/cards/LoginLinkHandler.h"

#include "app/cards/CardLinkRouter.h"
#include "app/cards/LocalizedStrings.h"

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

LoginLinkHandler::Decision LoginLinkHandler::decide(const QUrl &url, const QUrl &pageUrl, bool connected)
{
    if (url.scheme() != QLatin1String(INAPP) || !CardLinkRouter::isWebHostPage(pageUrl))
        return {};
    const QString host = url.host();
    if (host == QLatin1String("bankid") || host == QLatin1String("bankidmobil")) {
        LoginMethod method = host == QLatin1String("bankid") ? LoginMethod::bankId() : LoginMethod::bankIdMobil();
        if (!connected)
            return offline(LocalizedStrings::CANNOT_LOGIN_WITHOUT_NETWORK);
        Decision decision;
        decision.action = Action::Login;
        decision.loginMethod = std::move(method);
        return decision;
    }
    if (host == QLatin1String("logout")) {
        if (!connected)
            return offline(LocalizedStrings::CANNOT_LOGOUT_WITHOUT_NETWORK);
        Decision decision;
        decision.action = Action::Logout;
        return decision;
    }
    return {};
}

} // namespace svk
