#pragma once

#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace testsupport {

// The sandbox's hostile mode (see sandbox/HostileMode.h): requests whose path contains `match`
// (and whose method is `method`, when given) get the fault's broken answer, `times` times (-1:
// every time). True when the sandbox took the rule.
inline bool setHostile(const SandboxProcess &sandbox, const QString &fault, const QString &match,
                       const QString &method = {}, int times = -1, int intervalMs = 1000)
{
    QJsonObject rule{{QStringLiteral("fault"), fault}, {QStringLiteral("match"), match}, {QStringLiteral("times"), times},
                     {QStringLiteral("interval"), intervalMs}};
    if (!method.isEmpty())
        rule.insert(QStringLiteral("method"), method);
    const auto result = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/hostile"), SandboxProcess::caFile(), "PUT",
                                   QJsonDocument(rule).toJson(QJsonDocument::Compact), "application/json");
    return result.curlCode == 0 && result.status == 200;
}

inline void clearHostile(const SandboxProcess &sandbox)
{
    httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/hostile"), SandboxProcess::caFile(), "DELETE");
}

// How many requests the rules have answered so far, all together.
inline int hostileHits(const SandboxProcess &sandbox)
{
    const auto result = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/hostile"), SandboxProcess::caFile());
    int hits = 0;
    for (const auto &rule : QJsonDocument::fromJson(result.body).array())
        hits += rule.toObject().value(QStringLiteral("hits")).toInt();
    return hits;
}

// The body bytes the rules' answers have handed to their connections, all together.
inline qint64 hostileBytesSent(const SandboxProcess &sandbox)
{
    const auto result = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/hostile"), SandboxProcess::caFile());
    qint64 sent = 0;
    for (const auto &rule : QJsonDocument::fromJson(result.body).array())
        sent += qint64(rule.toObject().value(QStringLiteral("sent")).toDouble());
    return sent;
}

// The faults of the hostile mode.
inline const QStringList &hostileFaults()
{
    static const QStringList faults{QStringLiteral("slow"),      QStringLiteral("huge"),   QStringLiteral("huge-chunked"),
                                    QStringLiteral("truncated"), QStringLiteral("object"), QStringLiteral("array"),
                                    QStringLiteral("utf8"),      QStringLiteral("empty"),  QStringLiteral("500")};
    return faults;
}

} // namespace testsupport
