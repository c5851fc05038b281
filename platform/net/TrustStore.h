#pragma once

// Internal to platform/net.

#include <QString>

#include <curl/curl.h>
#include <openssl/types.h>

#include <mutex>
#include <vector>

namespace platform::netdetail {

// The certificates every connection trusts: the system's bundle (the one libcurl would load) and,
// in a development build, the extra CA. Parsed once and shared by reference with each new
// connection's TLS context; left to itself, libcurl would parse the whole bundle again for every
// connection, which costs tens of milliseconds with OpenSSL 3.
class TrustStore {
public:
    TrustStore() = default;
    ~TrustStore();
    TrustStore(const TrustStore &) = delete;
    TrustStore &operator=(const TrustStore &) = delete;

    // The store for this extra CA file (empty: none), or null when the system bundle cannot be
    // found: libcurl's own defaults apply then.
    X509_STORE *storeFor(const QString &extraCaFile);

    // libcurl's SSL context callback: puts `store` (an X509_STORE) into the new TLS context.
    static CURLcode installInContext(CURL *, void *sslContext, void *store);

private:
    std::mutex m_mutex;
    bool m_built = false;
    QString m_extra;
    X509_STORE *m_store = nullptr;
    std::vector<X509_STORE *> m_stores;
};

} // namespace platform::netdetail
