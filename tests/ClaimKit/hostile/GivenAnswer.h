#pragma once

#include "HostileSandbox.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hostiletest {

// The sandbox's hostile mode answers the requests whose path contains `match` and whose method is
// `method` with `body` as it stands (status 200), every time, until the rules are cleared
// (testsupport::clearHostile). True when the sandbox took the rule.
inline bool answerWith(const testsupport::SandboxProcess &sandbox, const QString &match, const QString &method,
                       const QByteArray &body)
{
    const QJsonObject rule{{QStringLiteral("fault"), QStringLiteral("given")},
                           {QStringLiteral("match"), match},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("body"), QString::fromUtf8(body)}};
    const auto result = testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/hostile"),
                                                testsupport::SandboxProcess::caFile(), "PUT",
                                                QJsonDocument(rule).toJson(QJsonDocument::Compact), "application/json");
    return result.curlCode == 0 && result.status == 200;
}

} // namespace hostiletest
