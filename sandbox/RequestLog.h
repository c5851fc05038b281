#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace httplib {
struct Request;
}

namespace sandbox {

// Every request the sandbox served (method, path, query, headers, body, status), for tests to
// read back. A request is entered when its head has arrived, before any route runs, and completed
// (body and status) before its answer is written: a client that has its answer always finds its
// request in the log. Used from the server's worker threads at once.
//
// The log lists answered requests; with `includeOpen` also those still being worked on (status 0),
// for a test that must know a request has arrived.
class RequestLog {
public:
    // The head has arrived; the entry has no body yet and status 0.
    void begin(const httplib::Request &request);
    // The route has run: adds the body it read and the status, just before the answer leaves.
    void complete(const httplib::Request &request, int status);
    QByteArray toJson(bool includeOpen = false) const;
    // For the tests' check that no request of a test that has ended is still under way: the
    // number of the last request that arrived ("last"; 0 before any), and in "requests" (method,
    // path, status, seq, userAgent) those that arrived after number `since` or are still being
    // worked on.
    // Every entry carries its number ("seq"), which clear() does not reset.
    QByteArray trafficJson(qint64 since) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<QJsonObject> m_entries;
    // Requests begun and not yet completed, and where their entries are (gone after clear()).
    std::map<const httplib::Request *, size_t> m_open;
    qint64 m_lastSeq = 0;
};

} // namespace sandbox
