#pragma once

#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <OwnKeyring.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace shelltest {

// A device registered in a web session, as the app does after the BankID login; its session token.
inline QByteArray registeredToken(const testsupport::SandboxProcess &sandbox)
{
    using testsupport::httpsFetch;
    using testsupport::SandboxProcess;
    const auto state = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/session?newsession=1"), SandboxProcess::caFile());
    const QByteArray session = QJsonDocument::fromJson(state.body).object().value("newSession").toString().toUtf8();
    const auto registration =
        httpsFetch(sandbox.baseUrl() + QStringLiteral("/ip-web/kunde/devicer/start-test/Testtelefon"), SandboxProcess::caFile(),
                   "POST", {"Cookie: PD-S-SESSION-ID=" + session, "X-Requested-By: csrf", "Content-Length: 0"});
    return registration.status == 200 ? registration.body : QByteArray();
}

// Leaves in `keyring` what an earlier signed-in start of the app left: its session token and its
// first launch done. False when the keychain did not take them.
inline bool storeSignedInToken(const testsupport::OwnKeyring &keyring, const QByteArray &token)
{
    return keyring.run(QStringLiteral(DEVICE_IDENTITY_CHILD),
                       {QStringLiteral("as=Solvarkin"), QStringLiteral("store-token=") + QString::fromUtf8(token),
                        QStringLiteral("launched"), QStringLiteral("token")})
        == QStringList{QStringLiteral("present")};
}

} // namespace shelltest
