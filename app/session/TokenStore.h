#pragma once

#include "app/session/KnownSessionItems.h"

#include <QString>

#include <functional>
#include <optional>

namespace svk {

// The session token in the keychain item "token". An absent or empty item reads as none; so does one
// the keychain cannot hand out, unless this process knows the token (KnownSessionItems: the one it
// stored or last read), which it then goes on with. Each store and deletion is a change of the
// sign-in state (SignInGeneration): it begins (the count moves) before the keychain is asked, is
// carried out only while no later change has begun, and is under way until the keychain has
// answered (a state noted meanwhile is never current).
class TokenStore {
public:
    using State = KnownSessionItems::State;

    static std::optional<QString> getToken();
    // The same read, and what came of it: a token, none, or none known (the keychain cannot be read
    // and the process has not stored or read one).
    static std::optional<QString> getToken(State *state);
    // What the process knows of the token without asking the keychain: for what must not wait for a
    // keyring (usage tracking's parameters, the window's activation).
    static State knownTokenState();
    // True when the keychain keeps the token. `outcome`, when given, hears whether it did, and when
    // it did not, hears once it does; `first` is kept before it (KnownSessionItems::write()).
    static bool storeToken(const QString &token, std::function<void(bool kept)> outcome = {},
                           std::function<bool()> first = {});
    // Clears every keychain item of the app, not only the token.
    static void deleteToken();
    // The same for a change already begun (SignInGeneration::beginChangeFrom(): a forced logout):
    // carried out only while no later change has begun, with `before` (the sign-out's notes) in the
    // same step (KnownSessionItems::clear()). False, and nothing done, otherwise.
    static bool deleteToken(quint64 change, const std::function<void()> &before);
};

// The latest CSRF token in the keychain item "csrf-token", read as the session token is.
class CsrfTokenStore {
public:
    static std::optional<QString> getCsrfToken();
    static void storeCsrfToken(const QString &token);
    // Clears every keychain item of the app, not only the CSRF token.
    static void deleteCsrfToken();
};

} // namespace svk
