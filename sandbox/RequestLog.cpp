#include "RequestLog.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandbox {

namespace {
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Headers the HTTP library adds on its own; they say nothing about what the client sent.
bool isServerSideHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}
} // namespace

void RequestLog::record(const httplib::Request &request)
{
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        if (isServerSideHeader(name))
            continue;
        const QString key = fromStd(name).toLower();
        // Repeated headers (several Cookie or Set-Cookie lines) are kept in order, joined by "\n".
        const QString previous = headers.value(key).toString();
        headers.insert(key, previous.isEmpty() ? fromStd(value) : previous + QLatin1Char('\n') + fromStd(value));
    }
    const auto queryStart = request.target.find('?');
    const QByteArray body(request.body.data(), qsizetype(request.body.size()));

    QJsonObject entry;
    entry.insert(QStringLiteral("method"), fromStd(request.method));
    entry.insert(QStringLiteral("path"), fromStd(request.path));
    entry.insert(QStringLiteral("query"),
                 queryStart == std::string::npos ? QString() : fromStd(request.target.substr(queryStart + 1)));
    entry.insert(QStringLiteral("headers"), headers);
    entry.insert(QStringLiteral("body"), QString::fromUtf8(body));
    entry.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64()));
    entry.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());

    std::lock_guard lock(m_mutex);
    m_entries.append(entry);
}

QByteArray RequestLog::toJson() const
{
    std::lock_guard lock(m_mutex);
    return QJsonDocument(m_entries).toJson(QJsonDocument::Compact);
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries = QJsonArray();
}

} // namespace sandbox
