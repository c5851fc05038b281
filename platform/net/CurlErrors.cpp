/*
 * Turns a failed libcurl transfer into the loading system's NetError. One switch picks the error
 * code, and two further inputs refine it: the current network state separates an unreachable host
 * from being offline, and OpenSSL's verification result separates kinds of certificate failure.
 * The message travels beside the code, so a failure without a case of its own still carries
 * libcurl's wording.
 */
#include "platform/net/CurlErrors.h"

#include "platform/net/Reachability.h"

#include <openssl/x509_vfy.h>

namespace platform::netdetail {

NetError errorFromCurl(CURLcode code, long verifyResult, const QUrl &url, const char *errorBuffer)
{
    // The buffer may be empty even after a failure, so an empty one is treated like null; the
    // first byte is read only after the null check.
    const QString detail = QString::fromUtf8(errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    UrlErrorCode mapped = UrlErrorCode::Unknown;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        mapped = UrlErrorCode::TimedOut;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        // Connectivity is asked for now, after the failure, so it may differ from what it was when
        // the transfer began.
        mapped = Reachability::isConnected() ? UrlErrorCode::CannotFindHost : UrlErrorCode::NotConnectedToInternet;
        break;
    case CURLE_COULDNT_CONNECT:
        mapped = Reachability::isConnected() ? UrlErrorCode::CannotConnectToHost : UrlErrorCode::NotConnectedToInternet;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        // verifyResult counts in this case alone. Any value other than the two date results, 0
        // included, ends as untrusted.
        if (verifyResult == X509_V_ERR_CERT_HAS_EXPIRED)
            mapped = UrlErrorCode::ServerCertificateHasBadDate;
        else if (verifyResult == X509_V_ERR_CERT_NOT_YET_VALID)
            mapped = UrlErrorCode::ServerCertificateNotYetValid;
        else
            mapped = UrlErrorCode::ServerCertificateUntrusted;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        mapped = UrlErrorCode::SecureConnectionFailed;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // only http and https reach libcurl: this is an HTTP/0.9 reply
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        mapped = UrlErrorCode::BadServerResponse;
        break;
    case CURLE_BAD_CONTENT_ENCODING:
        mapped = UrlErrorCode::CannotDecodeContentData;
        break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        mapped = UrlErrorCode::NetworkConnectionLost;
        break;
    case CURLE_URL_MALFORMAT:
        mapped = UrlErrorCode::BadUrl;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        mapped = UrlErrorCode::HttpTooManyRedirects;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        mapped = UrlErrorCode::Cancelled;
        break;
    // CURLE_OK would land here too and yield an Unknown error, so call this only for transfers
    // that failed.
    default:
        break;
    }
    return NetError(mapped, url, detail);
}

} // namespace platform::netdetail
