/*
 * Loads or makes, with OpenSSL, the key and certificates of a local TLS server that answers for a
 * given list of hosts. loadOrCreate reads four PEM files, decides what can be kept and fills the
 * gaps in order of dependency: the server key, a new authority if one is needed, then a server
 * certificate signed by the authority. The helpers that read or build something return null or
 * empty on failure, and loadOrCreate turns that into a replacement or an error. Loaded or fresh,
 * the identity must pass one final check before the chain is written and the key's pin returned.
 */
#include "platform/web/BridgeCertificates.h"

#include "platform/core/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace platform::web {

namespace {

// The overload picks the free function that matches the OpenSSL type, so the smart pointers below
// release their objects on every early return.
struct Free {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
    void operator()(X509_EXTENSION *p) const { X509_EXTENSION_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// Must stay well above kServerDays: an authority with 397 days or less left is replaced, so one
// made for 3650 days serves for about 3253.
constexpr int kAuthorityDays = 3650;
// Chromium refuses server certificates valid for more than 398 days.
constexpr int kServerDays = 397;
// A server certificate this close to its end is renewed at start.
constexpr int kRenewDays = 30;
constexpr long kDay = 24 * 60 * 60;

// A missing, unreadable or empty file gives empty bytes, which readKey and readCertificate turn
// into null, so loadOrCreate makes the item anew.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The BIO reads straight from `bytes` without copying, so the array must outlive it; the callers
// declare their PEM before the BIO, which is therefore destroyed first.
Bio memory(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

Key readKey(const QString &path)
{
    const QByteArray pem = readAll(path);
    if (pem.isEmpty())
        return {};
    Bio bio = memory(pem);
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// Parses the first certificate in the file and ignores what follows. In the chain file that is the
// server's own, because loadOrCreate writes it ahead of the authority.
Certificate readCertificate(const QString &path)
{
    const QByteArray pem = readAll(path);
    if (pem.isEmpty())
        return {};
    Bio bio = memory(pem);
    return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    // The pointer leads into the BIO's own buffer and dies with it, so the bytes are copied into
    // the result.
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

QByteArray keyPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given: readKey supplies none when it loads the PEM again.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioBytes(bio.get());
}

QByteArray certificatePem(X509 *certificate)
{
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    return bioBytes(bio.get());
}

// True while the certificate is valid from now until `marginDays` from now.
bool validFor(X509 *certificate, int marginDays)
{
    std::time_t now = std::time(nullptr);
    std::time_t later = now + marginDays * kDay;
    // X509_cmp_time gives 0 for a time it cannot parse, so a malformed date fails these tests. An
    // equal time counts as earlier: with a margin of 30 days, a certificate with exactly 30 days
    // left is already refused.
    return X509_cmp_time(X509_get0_notBefore(certificate), &now) < 0
        && X509_cmp_time(X509_get0_notAfter(certificate), &later) > 0;
}

bool addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The values "hash" and "keyid" are computed from these two certificates: the first from the
    // subject's public key, the second from the issuer's key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    // X509_add_ext stores a copy, so the extension made here is still freed on return; -1 appends
    // it.
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// A certificate for `key`, signed by `issuerKey` (self-signed when `issuer` is null).
Certificate issue(EVP_PKEY *key, const QByteArray &commonName, int days, X509 *issuer, EVP_PKEY *issuerKey,
                  const QList<std::pair<int, QByteArray>> &extensions)
{
    Certificate certificate(X509_new());
    std::unique_ptr<BIGNUM, Free> serial(BN_new());
    // 127 random bits keep the serial number positive and within 16 bytes.
    if (!certificate || !serial || !BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY))
        return {};
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get()));
    // Starting a day back keeps a new certificate valid for a clock that runs slightly slow. It
    // also lengthens the span: a server certificate covers 1 + 397 = 398 days, just within the
    // limit noted at kServerDays, so neither value can grow.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * kDay);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // A self-signed certificate is its own signer, so its subject must be set before it is copied
    // as the issuer name, and its public key before an extension hashes it.
    X509 *signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    for (const auto &[nid, value] : extensions) {
        if (!addExtension(certificate.get(), signer, nid, value))
            return {};
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(certificate.get(), issuerKey, EVP_sha256()) <= 0)
        return {};
    return certificate;
}

Key newKey()
{
    return Key(EVP_EC_gen("P-256"));
}

// `hosts` must not be empty: the first becomes the common name, and all go into the alternative
// names, as DNS:a.example,DNS:b.example for two. "keyid" needs an authority that carries a subject
// key identifier.
Certificate issueServer(EVP_PKEY *key, const QStringList &hosts, X509 *authority, EVP_PKEY *authorityKey)
{
    QByteArray names;
    for (const QString &host : hosts)
        names += (names.isEmpty() ? "DNS:" : ",DNS:") + host.toUtf8();
    return issue(key, hosts.first().toUtf8(), kServerDays, authority, authorityKey,
                 {{NID_basic_constraints, "critical,CA:FALSE"},
                  {NID_key_usage, "critical,digitalSignature"},
                  {NID_ext_key_usage, "serverAuth"},
                  {NID_subject_alt_name, names},
                  {NID_authority_key_identifier, "keyid"}});
}

// The chain verifies as a TLS client would check it for each host (signature, dates, name
// constraints, host name).
bool chainVerifies(X509 *server, X509 *authority, const QStringList &hosts)
{
    if (!authority)
        return false;
    // An empty list would pass; loadOrCreate turns it away beforehand.
    for (const QString &host : hosts) {
        // The authority is the sole trusted root. The store takes its own reference to it, so the
        // caller keeps ownership. The context uses the store, and being declared after it, is
        // freed first.
        std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
        std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                                &X509_STORE_CTX_free);
        if (!store || !context || X509_STORE_add_cert(store.get(), authority) != 1
            || X509_STORE_CTX_init(context.get(), store.get(), server, nullptr) != 1)
            return false;
        X509_VERIFY_PARAM *parameters = X509_STORE_CTX_get0_param(context.get());
        X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
        const QByteArray name = host.toUtf8();
        X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size()));
        if (X509_verify_cert(context.get()) != 1)
            return false;
    }
    return true;
}

// Given a null pointer, i2d_PUBKEY allocates the DER buffer, which is freed once hashed. The
// 32-byte digest becomes 44 base64 characters. It depends on the key alone, so renewing the
// certificate leaves the pin unchanged.
QByteArray spkiPinOf(EVP_PKEY *key)
{
    unsigned char *der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        return {};
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(der), length), QCryptographicHash::Sha256);
    OPENSSL_free(der);
    return hash.toBase64();
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::optional<BridgeCertificates> BridgeCertificates::loadOrCreate(const QString &folder, const QStringList &hosts,
                                                                   QString *error)
{
    if (hosts.isEmpty()) {
        setError(error, QStringLiteral("no host to certify"));
        return std::nullopt;
    }
    if (!makePrivateFolder(folder, error))
        return std::nullopt;
    const QDir dir(folder);
    BridgeCertificates result;
    result.folder = dir.absolutePath();
    result.chainFile = dir.filePath(QStringLiteral("server-chain.pem"));
    result.keyFile = dir.filePath(QStringLiteral("server-key.pem"));
    const struct {
        QString certificatePath;
        QString keyPath;
    } authorityFile{dir.filePath(QStringLiteral("authority.pem")), dir.filePath(QStringLiteral("authority-key.pem"))};

    Key authorityKey = readKey(authorityFile.keyPath);
    Certificate authority = readCertificate(authorityFile.certificatePath);
    // The authority is kept if its key and certificate load, belong together and have more than
    // 397 days left, so a server certificate signed now ends before its authority does.
    bool authorityNew = !authorityKey || !authority
        || X509_check_private_key(authority.get(), authorityKey.get()) != 1 || !validFor(authority.get(), kServerDays);

    // The server key stays for the life of the install; its certificate is renewed as needed.
    Key serverKey = readKey(result.keyFile);
    Certificate server = readCertificate(result.chainFile);
    if (!serverKey) {
        serverKey = newKey();
        // A certificate read from disk was issued for another key and cannot serve the new one.
        server.reset();
        if (!serverKey || !writePrivateFileAtomically(result.keyFile, keyPem(serverKey.get()), error)) {
            if (!serverKey)
                setError(error, QStringLiteral("cannot make the bridge key"));
            return std::nullopt;
        }
    }
    // Captures by reference, so each call judges the current server certificate and authority,
    // including those replaced below.
    const auto sound = [&] {
        return server && X509_check_private_key(server.get(), serverKey.get()) == 1
            && validFor(server.get(), kRenewDays) && chainVerifies(server.get(), authority.get(), hosts);
    };
    // Two rounds at most: a renewal under the old authority fails only when its name constraints no
    // longer cover the hosts, and then a new authority is made.
    for (int round = 0; !authorityNew && !sound() && round < 2; ++round) {
        // Round 0 reissues under the loaded authority; if that is sound, the loop ends. Otherwise
        // round 1 sets authorityNew, which stops the loop and leads into the block below.
        if (round == 1)
            authorityNew = true;
        else
            server = issueServer(serverKey.get(), hosts, authority.get(), authorityKey.get());
    }
    if (authorityNew) {
        // For two hosts this gives critical,permitted;DNS:a.example,permitted;DNS:b.example, which
        // limits the names the authority can certify. A host added later falls outside it and
        // forces a new authority.
        QByteArray constraints = "critical";
        for (const QString &host : hosts)
            constraints += ",permitted;DNS:" + host.toUtf8();
        authorityKey = newKey();
        if (authorityKey)
            authority = issue(authorityKey.get(), "Solvarkin local bridge authority", kAuthorityDays, nullptr,
                              authorityKey.get(),
                              {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                               {NID_key_usage, "critical,keyCertSign,cRLSign"},
                               {NID_subject_key_identifier, "hash"},
                               {NID_name_constraints, constraints}});
        if (!authorityKey || !authority) {
            setError(error, QStringLiteral("cannot make the bridge authority"));
            return std::nullopt;
        }
        // If the key is written but the certificate is not, the two files no longer match, and the
        // next load sees that and makes a new authority.
        if (!writePrivateFileAtomically(authorityFile.keyPath, keyPem(authorityKey.get()), error)
            || !writePrivateFileAtomically(authorityFile.certificatePath, certificatePem(authority.get()), error))
            return std::nullopt;
        server = issueServer(serverKey.get(), hosts, authority.get(), authorityKey.get());
    }
    // Also catches a failed issueServer, whose null certificate fails the first test in sound().
    if (!sound()) {
        setError(error, QStringLiteral("cannot make the bridge certificate"));
        return std::nullopt;
    }
    const QByteArray chain = certificatePem(server.get()) + certificatePem(authority.get());
    // The whole chain is compared, so an unchanged file is left alone, while a different authority
    // after the same server certificate still causes a write.
    if (readAll(result.chainFile) != chain && !writePrivateFileAtomically(result.chainFile, chain, error))
        return std::nullopt;
    result.spkiPin = spkiPinOf(serverKey.get());
    return result;
}

} // namespace platform::web
