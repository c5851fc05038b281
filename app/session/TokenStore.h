#pragma once

#include <QString>

#include <optional>

namespace svk {

// The session token in the keychain item "token". An absent, unreadable or empty item reads as none.
class TokenStore {
public:
    static std::optional<QString> getToken();
    static void storeToken(const QString &token);
    // Clears every keychain item of the app, not only the token.
    static void deleteToken();
};

// The latest CSRF token in the keychain item "csrf-token".
class CsrfTokenStore {
public:
    static std::optional<QString> getCsrfToken();
    static void storeCsrfToken(const QString &token);
    // Clears every keychain item of the app, not only the CSRF token.
    static void deleteCsrfToken();
};

} // namespace svk
