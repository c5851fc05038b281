#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sandbox {

// The hostile back end: requests that match a rule get a broken answer in place of the route's, so
// that clients can be tried against a server that is slow, huge, cut off or wrong.
//
// Rules are set at run time on the control routes:
//   PUT    /__sandbox/hostile   {"fault": "slow", "match": "/prosessguide/", "method": "POST", "times": 1}
//   GET    /__sandbox/hostile   the rules with the number of requests each has answered ("hits")
//                               and the body bytes written for them ("sent")
//   DELETE /__sandbox/hostile   removes every rule
// "match" is a part of the request's path (empty: every path outside /__sandbox/; a "*" stands for
// one path segment, for numbers the sandbox hands out, such as a claim's), "method" the
// request's method (absent: any), "times" how many requests the rule answers (absent: all). The
// first rule that matches answers. Faults:
//   slow          status 200 and the head at once, then the body one byte a second for ever
//                 ("interval" in milliseconds changes the pace)
//   huge          a JSON object with a 50 MB member, Content-Length announced
//   huge-chunked  the same without Content-Length (chunked), so only reading tells its size
//   truncated     Content-Length of a whole object, half of it sent, then the connection closed
//   object        a JSON object of an unexpected shape
//   array         a JSON array of an unexpected shape
//   utf8          a JSON object whose strings are not valid UTF-8
//   empty         status 200 with an empty body
//   500           status 500 with a JSON error body
//   given         status 200 with the rule's "body" (a text) as a JSON answer, sent as it stands:
//                 a test's own answer of the wrong shape
// Every hostile answer closes its connection afterwards (the request's body may be left unread).
class HostileMode {
public:
    HostileMode();
    ~HostileMode();

    static const QStringList &faultNames();

    void installControlRoutes(httplib::Server &server);
    // Answers the request with a fault when a rule matches; true when it did.
    bool answer(const httplib::Request &request, httplib::Response &response);

private:
    struct Rule {
        QString fault;
        QString match;
        QRegularExpression pattern; // the match with its "*" segments
        QString method;
        int times = -1;
        int hits = 0;
        int intervalMs = 1000;
        QByteArray body; // the "given" fault's answer
        // Body bytes the rule's answers have handed to their connections.
        std::shared_ptr<std::atomic<qint64>> sent = std::make_shared<std::atomic<qint64>>(0);
    };

    std::optional<Rule> take(const httplib::Request &request);
    QJsonArray rulesJson() const;

    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    // Slow answers stop with the server.
    std::atomic_bool m_stopping{false};
};

} // namespace sandbox
