#pragma once

#include <QString>

namespace ck {

// A failure reported by the platform (transport, JSON writer or reader): a domain, a code and a
// text for people. Two are equal when all three are.
struct PlatformError {
    QString domain;
    long code = 0;
    QString localizedDescription;

    friend bool operator==(const PlatformError &, const PlatformError &) = default;
};

// Transport error codes in the URL-loading domain.
namespace urlerror {
inline constexpr long Cancelled = -999;
inline constexpr long BadURL = -1000;
inline constexpr long TimedOut = -1001;
inline constexpr long UnsupportedURL = -1002;
inline constexpr long CannotFindHost = -1003;
inline constexpr long CannotConnectToHost = -1004;
inline constexpr long NetworkConnectionLost = -1005;
inline constexpr long DNSLookupFailed = -1006;
inline constexpr long NotConnectedToInternet = -1009;
inline constexpr long SecureConnectionFailed = -1200;
inline constexpr long ServerCertificateUntrusted = -1202;
inline constexpr long CallIsActive = -1019;
inline constexpr long CannotLoadFromNetwork = -2000;
inline constexpr char Domain[] = "NSURLErrorDomain";
} // namespace urlerror

} // namespace ck
