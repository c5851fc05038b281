#pragma once

#include <QString>
#include <QUrl>

namespace svk {

// Yes/no questions about a request, answered from its URL and method alone. Comparisons are
// case-sensitive; an empty URL answers false everywhere.
namespace RequestClassification {

// GET or HEAD to the web host or the exchange-rate service, not to the login service, and not the
// login's success hand-over ("TAM_OP=login_success" in the query).
bool cachable(const QUrl &url, const QString &method);
// "ERROR_CODE=GAT-03" anywhere in the address.
bool urlContainsErrorCode(const QUrl &url);
// The scheme is exactly "http".
bool isHttpRequest(const QUrl &url);
// A whole path segment "_public" at any depth.
bool isRequestToStaticResource(const QUrl &url);
// Exactly the web base URL.
bool isFrontPage(const QUrl &url);
bool isTrustedDomain(const QUrl &url);
// The path starts with the segments "ip-web", "forsikringer".
bool isUrlEqualToIpWebForsikringer(const QUrl &url);
bool isLoginSuccessPage(const QUrl &url);
// The CSRF token's address, whatever its query and fragment: its answer is a session secret.
bool isCsrfTokenAddress(const QUrl &url);

} // namespace RequestClassification
} // namespace svk
