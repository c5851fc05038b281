/*
 * Gives the session token and the CSRF token one way in to the shared KnownSessionItems, which
 * does the reading and writing. Both getters go through nonEmptyText(), so an empty item is
 * treated alike for either. Storing the session token and every deletion carry a change number
 * from SignInGeneration and hold a ChangeUnderWay across the call.
 */
#include "app/session/TokenStore.h"

#include "app/session/SignInGeneration.h"

#include <utility>

namespace svk {

namespace {
const QString tokenKey = QStringLiteral("token");
const QString csrfTokenKey = QStringLiteral("csrf-token");

// An empty text loses its value and its state together: "" comes back as nullopt with Absent,
// whatever state read() gave.
std::optional<QString> nonEmptyText(const QString &key, KnownSessionItems::State *state = nullptr)
{
    KnownSessionItems::State read = KnownSessionItems::State::NotKnown;
    std::optional<QString> text = KnownSessionItems::shared().read(key, &read);
    if (text && text->isEmpty()) {
        text.reset();
        read = KnownSessionItems::State::Absent;
    }
    if (state)
        *state = read;
    return text;
}
} // namespace

std::optional<QString> TokenStore::getToken()
{
    return nonEmptyText(tokenKey);
}

std::optional<QString> TokenStore::getToken(State *state)
{
    return nonEmptyText(tokenKey, state);
}

TokenStore::State TokenStore::knownTokenState()
{
    return KnownSessionItems::shared().known(tokenKey);
}

bool TokenStore::storeToken(const QString &token, std::function<void(bool kept)> outcome, std::function<bool()> first)
{
    const quint64 change = SignInGeneration::beginChange();
    // Until the keychain has answered, what a state noted now reads of the token may be gone.
    const SignInGeneration::ChangeUnderWay underWay;
    return KnownSessionItems::shared().write(tokenKey, token, std::move(outcome), std::move(first), change);
}

void TokenStore::deleteToken()
{
    const quint64 change = SignInGeneration::beginChange();
    const SignInGeneration::ChangeUnderWay underWay;
    KnownSessionItems::shared().clear(change);
}

bool TokenStore::deleteToken(quint64 change, const std::function<void()> &before)
{
    // No beginChange() here: a new number would make this deletion the latest and let it clear the
    // items of a sign-in begun since.
    const SignInGeneration::ChangeUnderWay underWay;
    return KnownSessionItems::shared().clear(change, before);
}

std::optional<QString> CsrfTokenStore::getCsrfToken()
{
    return nonEmptyText(csrfTokenKey);
}

void CsrfTokenStore::storeCsrfToken(const QString &token)
{
    // Begins no change, so a new CSRF token does not outdate a token write or deletion already
    // begun.
    KnownSessionItems::shared().write(csrfTokenKey, token);
}

void CsrfTokenStore::deleteCsrfToken()
{
    // The session token goes too, so this counts as a change of the sign-in state.
    const quint64 change = SignInGeneration::beginChange();
    const SignInGeneration::ChangeUnderWay underWay;
    KnownSessionItems::shared().clear(change);
}

} // namespace svk
