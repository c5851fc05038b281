#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>

namespace platform {

// Codes of URL-loading failures. The raw values are the ones callers compare against (a time-out
// is -1001, a cancelled load -999, and so on).
enum class UrlErrorCode {
    Unknown = -1,
    Cancelled = -999,
    BadUrl = -1000,
    TimedOut = -1001,
    UnsupportedUrl = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HttpTooManyRedirects = -1007,
    ResourceUnavailable = -1008,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    CannotDecodeContentData = -1016,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateHasBadDate = -1201,
    ServerCertificateUntrusted = -1202,
    ServerCertificateHasUnknownRoot = -1203,
    ServerCertificateNotYetValid = -1204,
};

int rawValue(UrlErrorCode code);
// Unknown for a value that names no code.
UrlErrorCode urlErrorCodeFromRawValue(int value);

// A failed load: the code, the address that failed and, for the logs, what the transport said.
class NetError {
public:
    static constexpr const char *kDomain = "UrlErrorDomain";

    NetError() = default;
    NetError(UrlErrorCode code, QUrl failingUrl = {}, QString underlyingDescription = {});

    UrlErrorCode code = UrlErrorCode::Unknown;
    QString domain = QString::fromLatin1(kDomain);
    QUrl failingUrl;
    // The transport's own wording (libcurl's message); never holds header values.
    QString underlyingDescription;

    int rawCode() const { return rawValue(code); }
    // The description for the user: Norwegian for a Norwegian locale (nb, nn, no), English otherwise.
    QString localizedDescription(const QLocale &locale = QLocale()) const;
    // Code, description and failing address, for the logs.
    QString debugDescription() const;

    bool operator==(const NetError &other) const = default;
};

} // namespace platform
