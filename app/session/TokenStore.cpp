#include "app/session/TokenStore.h"

#include "app/session/KeychainManager.h"

namespace svk {

namespace {
std::optional<QString> nonEmptyText(const QString &key)
{
    std::optional<QString> text = KeychainManager::sharedManager().text(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> TokenStore::getToken()
{
    return nonEmptyText(QStringLiteral("token"));
}

void TokenStore::storeToken(const QString &token)
{
    KeychainManager::sharedManager().setText(token, QStringLiteral("token"));
}

void TokenStore::deleteToken()
{
    KeychainManager::sharedManager().clear();
}

std::optional<QString> CsrfTokenStore::getCsrfToken()
{
    return nonEmptyText(QStringLiteral("csrf-token"));
}

void CsrfTokenStore::storeCsrfToken(const QString &token)
{
    KeychainManager::sharedManager().setText(token, QStringLiteral("csrf-token"));
}

void CsrfTokenStore::deleteCsrfToken()
{
    KeychainManager::sharedManager().clear();
}

} // namespace svk
