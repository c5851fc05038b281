/*
 * Keeps one JSON object per request in arrival order and fills it in two steps. begin appends the
 * entry with status 0 and remembers its index under the request's address; complete finds it by
 * that address and adds body and status. Both must therefore be given the same request object,
 * still alive in between. One mutex guards the entries, the open requests and the counter, and the
 * readers filter on status 0 to tell open entries from answered ones.
 */
#include "RequestLog.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandbox {

namespace {
// The length is passed along, so a zero byte in the text does not end it early.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Headers the HTTP library adds on its own; they say nothing about what the client sent.
bool isServerSideHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// The text form replaces bytes that are not valid UTF-8; the Base64 form keeps the body exactly as
// received.
QJsonObject bodyFields(const httplib::Request &request)
{
    const QByteArray body(request.body.data(), qsizetype(request.body.size()));
    QJsonObject fields;
    fields.insert(QStringLiteral("body"), QString::fromUtf8(body));
    fields.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64()));
    return fields;
}
} // namespace

void RequestLog::begin(const httplib::Request &request)
{
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        if (isServerSideHeader(name))
            continue;
        // Lower case gives a header one key however the client spelled it; trafficJson relies on
        // this when it looks up "user-agent".
        const QString key = fromStd(name).toLower();
        // Repeated headers (several Cookie or Set-Cookie lines) are kept in order, joined by "\n".
        const QString previous = headers.value(key).toString();
        headers.insert(key, previous.isEmpty() ? fromStd(value) : previous + QLatin1Char('\n') + fromStd(value));
    }
    // The query is cut from the raw target, so it stays percent-encoded: "/a?b=%20" gives "b=%20".
    // Without a "?" it is empty.
    const auto queryStart = request.target.find('?');

    QJsonObject entry = bodyFields(request);
    entry.insert(QStringLiteral("method"), fromStd(request.method));
    entry.insert(QStringLiteral("path"), fromStd(request.path));
    entry.insert(QStringLiteral("query"),
                 queryStart == std::string::npos ? QString() : fromStd(request.target.substr(queryStart + 1)));
    entry.insert(QStringLiteral("headers"), headers);
    entry.insert(QStringLiteral("status"), 0);
    entry.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());

    std::lock_guard lock(m_mutex);
    // Number, index and append belong under one lock: entries then stand in the order of their
    // numbers, and the stored index points at the entry pushed next.
    entry.insert(QStringLiteral("seq"), ++m_lastSeq);
    m_open[&request] = m_entries.size();
    m_entries.push_back(entry);
}

void RequestLog::complete(const httplib::Request &request, int status)
{
    // Read outside the lock: the request belongs to the calling worker.
    const QJsonObject body = bodyFields(request);
    std::lock_guard lock(m_mutex);
    const auto open = m_open.find(&request);
    if (open == m_open.end())
        return; // cleared while the route ran
    QJsonObject &entry = m_entries[open->second];
    // Inserting under the same keys replaces the body fields that begin filled in before the body
    // was read.
    for (auto field = body.begin(); field != body.end(); ++field)
        entry.insert(field.key(), field.value());
    entry.insert(QStringLiteral("status"), status);
    m_open.erase(open);
}

QByteArray RequestLog::toJson(bool includeOpen) const
{
    QJsonArray entries;
    {
        std::lock_guard lock(m_mutex);
        for (const QJsonObject &entry : m_entries) {
            if (includeOpen || entry.value(QStringLiteral("status")).toInt() != 0)
                entries.append(entry);
        }
    }
    // Only the copying needs the lock; the text is built after its release, so a long log does not
    // hold up the workers.
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

QByteArray RequestLog::trafficJson(qint64 since) const
{
    QJsonArray requests;
    std::lock_guard lock(m_mutex);
    for (const QJsonObject &entry : m_entries) {
        const int status = entry.value(QStringLiteral("status")).toInt();
        // Open entries are listed whatever their number: with `since` 5, an answered request 5 is
        // left out while a request 3 still at status 0 is included.
        if (status != 0 && entry.value(QStringLiteral("seq")).toInteger() <= since)
            continue;
        requests.append(QJsonObject{{QStringLiteral("method"), entry.value(QStringLiteral("method"))},
                                    {QStringLiteral("path"), entry.value(QStringLiteral("path"))},
                                    {QStringLiteral("status"), status},
                                    {QStringLiteral("userAgent"),
                                     entry.value(QStringLiteral("headers")).toObject().value(QStringLiteral("user-agent"))},
                                    {QStringLiteral("seq"), entry.value(QStringLiteral("seq"))}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("last"), m_lastSeq}, {QStringLiteral("requests"), requests}})
        .toJson(QJsonDocument::Compact);
}

// Both containers must go together, as the indexes in m_open would otherwise point at removed or
// later entries.
void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_open.clear();
}

} // namespace sandbox
