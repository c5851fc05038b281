/*
 * Builds OpenSSL certificate stores from the CA bundle libcurl reports plus an optional extra
 * file, and puts them into TLS contexts. The latest result is reused while the extra path stays
 * the same. Stores belong to the TrustStore, so a caller of storeFor() must not free one.
 */
#include "platform/net/TrustStore.h"

#include <QByteArray>
#include <QFile>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace platform::netdetail {

TrustStore::~TrustStore()
{
    for (X509_STORE *store : m_stores)
        X509_STORE_free(store);
}

X509_STORE *TrustStore::storeFor(const QString &extraCaFile)
{
    std::lock_guard lock(m_mutex);
    if (m_built && extraCaFile == m_extra)
        return m_store;
    // An earlier store stays alive: transfers configured with it may not have connected yet.
    m_store = nullptr;
    // Set before the work, so a failure is remembered too: the same path gets nullptr again
    // without another try.
    m_built = true;
    m_extra = extraCaFile;
    QByteArray systemBundle;
    if (CURL *probe = curl_easy_init()) {
        char *path = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path)
            systemBundle = path;
        // Frees the string `path` points to, hence the copy into systemBundle first.
        curl_easy_cleanup(probe);
    }
    if (systemBundle.isEmpty())
        return nullptr;
    X509_STORE *store = X509_STORE_new();
    if (!store || X509_STORE_load_file(store, systemBundle.constData()) != 1) {
        X509_STORE_free(store);
        return nullptr;
    }
    // An unreadable extra CA adds nothing: only the system's store is trusted.
    if (!extraCaFile.isEmpty())
        X509_STORE_load_file(store, QFile::encodeName(extraCaFile).constData());
    m_stores.push_back(store);
    m_store = store;
    return m_store;
}

CURLcode TrustStore::installInContext(CURL *, void *sslContext, void *store)
{
    // The set1 form takes a reference of its own, so the context and m_stores each release theirs
    // independently.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX *>(sslContext), static_cast<X509_STORE *>(store));
    return CURLE_OK;
}

} // namespace platform::netdetail
