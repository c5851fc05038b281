#pragma once

#include <QByteArray>
#include <QJsonArray>

#include <mutex>

namespace httplib {
struct Request;
}

namespace sandbox {

// Every request the sandbox served (method, path, query, headers, body), for tests to read back.
class RequestLog {
public:
    void record(const httplib::Request &request);
    QByteArray toJson() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QJsonArray m_entries;
};

} // namespace sandbox
