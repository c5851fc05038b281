#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::web {

// The bridge's own TLS identity: a per-install authority and one server certificate that names
// every intercepted host, made at first use and kept in a folder only the user can read. The web
// engine trusts the server key by its SPKI pin alone; the authority only signs renewals.
struct BridgeCertificates {
    QString folder;
    QString chainFile;      // server certificate, then the authority
    QString keyFile;        // server key (PEM)
    QByteArray spkiPin;     // base64(sha256(DER SubjectPublicKeyInfo of the server key))

    // Loads the identity from `folder`, or makes what is missing, expired, about to expire or no
    // longer naming every host in `hosts`. Returns nothing and sets `error` when the folder cannot
    // be made private or a file cannot be written.
    static std::optional<BridgeCertificates> loadOrCreate(const QString &folder, const QStringList &hosts,
                                                          QString *error = nullptr);
};

} // namespace platform::web
