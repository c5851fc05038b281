/*
 * Holds the user-facing texts of URL-loading errors and builds descriptions from them. A single
 * table serves two lookups: from code to text, and from raw number back to code. A code added to
 * the enum therefore needs a row here, or both lookups treat it as Unknown. NetError itself stores
 * only the code and context, and the wording is chosen each time a description is asked for, so
 * the same error can be shown in either language.
 */
#include "platform/net/NetError.h"

#include <array>

namespace platform {

namespace {

struct ErrorText {
    UrlErrorCode code;
    const char *norwegian;
    const char *english;
};

// UTF-8 literals; QString::fromUtf8 below.
constexpr std::array kTexts{
    ErrorText{UrlErrorCode::Unknown, "Det oppstod en ukjent feil.", "An unknown error occurred."},
    ErrorText{UrlErrorCode::Cancelled, "Forespørselen ble avbrutt.", "The request was cancelled."},
    ErrorText{UrlErrorCode::BadUrl, "Adressen er ugyldig.", "The address is not valid."},
    ErrorText{UrlErrorCode::TimedOut, "Tidsavbrudd: tjeneren svarte ikke i tide.", "The request timed out."},
    ErrorText{UrlErrorCode::UnsupportedUrl, "Adressen støttes ikke.", "The address is not supported."},
    ErrorText{UrlErrorCode::CannotFindHost, "Fant ingen tjener med dette vertsnavnet.",
              "No server with this host name could be found."},
    ErrorText{UrlErrorCode::CannotConnectToHost, "Kunne ikke koble til tjeneren.", "Could not connect to the server."},
    ErrorText{UrlErrorCode::NetworkConnectionLost, "Nettverksforbindelsen ble brutt.", "The network connection was lost."},
    ErrorText{UrlErrorCode::HttpTooManyRedirects, "For mange videresendinger.", "Too many redirects."},
    ErrorText{UrlErrorCode::ResourceUnavailable, "Ressursen er ikke tilgjengelig.", "The resource is not available."},
    ErrorText{UrlErrorCode::NotConnectedToInternet, "Du er ikke koblet til Internett.",
              "You are not connected to the Internet."},
    ErrorText{UrlErrorCode::BadServerResponse, "Tjeneren ga et ugyldig svar.", "The server gave an invalid response."},
    ErrorText{UrlErrorCode::CannotDecodeContentData, "Svaret fra tjeneren kunne ikke dekodes.",
              "The server's response could not be decoded."},
    ErrorText{UrlErrorCode::DataLengthExceedsMaximum, "Svaret fra tjeneren er for stort.",
              "The server's response is too large."},
    ErrorText{UrlErrorCode::SecureConnectionFailed, "Kunne ikke opprette en sikker forbindelse til tjeneren.",
              "A secure connection to the server could not be made."},
    ErrorText{UrlErrorCode::ServerCertificateHasBadDate, "Tjenerens sertifikat er utløpt.",
              "The server's certificate has expired."},
    ErrorText{UrlErrorCode::ServerCertificateUntrusted, "Tjenerens sertifikat er ikke klarert.",
              "The server's certificate is not trusted."},
    ErrorText{UrlErrorCode::ServerCertificateHasUnknownRoot, "Tjenerens sertifikat er utstedt av en ukjent instans.",
              "The server's certificate was issued by an unknown authority."},
    ErrorText{UrlErrorCode::ServerCertificateNotYetValid, "Tjenerens sertifikat er ennå ikke gyldig.",
              "The server's certificate is not yet valid."},
};

// Returns a reference into the constant table, so it stays valid for the whole run. A code without
// a row gets the first row, which is why Unknown must stay at the front.
const ErrorText &textFor(UrlErrorCode code)
{
    for (const auto &text : kTexts) {
        if (text.code == code)
            return text;
    }
    return kTexts.front();
}

} // namespace

int rawValue(UrlErrorCode code)
{
    return static_cast<int>(code);
}

UrlErrorCode urlErrorCodeFromRawValue(int value)
{
    // Searching the table instead of casting keeps numbers without a row from becoming enum values
    // that no switch expects: -1001 gives TimedOut, -1006 gives Unknown.
    for (const auto &text : kTexts) {
        if (rawValue(text.code) == value)
            return text.code;
    }
    return UrlErrorCode::Unknown;
}

// The domain is not a parameter; it keeps its default, kDomain.
NetError::NetError(UrlErrorCode code, QUrl failingUrl, QString underlyingDescription)
    : code(code)
    , failingUrl(std::move(failingUrl))
    , underlyingDescription(std::move(underlyingDescription))
{
}

QString NetError::localizedDescription(const QLocale &locale) const
{
    // Both written forms of Norwegian share one text, and any other language falls back to
    // English.
    const auto language = locale.language();
    const bool norwegian = language == QLocale::NorwegianBokmal || language == QLocale::NorwegianNynorsk;
    const ErrorText &text = textFor(code);
    return QString::fromUtf8(norwegian ? text.norwegian : text.english);
}

QString NetError::debugDescription() const
{
    // The C locale selects the English text, so log lines read the same whatever language the user
    // has. A time-out begins "UrlErrorDomain -1001: The request timed out."
    QString text = QStringLiteral("%1 %2: %3").arg(domain).arg(rawCode()).arg(localizedDescription(QLocale::c()));
    if (!underlyingDescription.isEmpty())
        text += QStringLiteral(" (%1)").arg(underlyingDescription);
    // A default-constructed URL is invalid, so errors without an address get no brackets. The
    // query and user info are left out because they can carry tokens or passwords that do not
    // belong in logs.
    if (failingUrl.isValid())
        text += QStringLiteral(" [%1]").arg(failingUrl.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return text;
}

} // namespace platform
