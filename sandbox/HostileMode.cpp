/*
 * Answers chosen requests with deliberately bad responses, to try out how a client copes. The
 * control routes add, list and clear rules; answer() asks take() for the first rule that fits a
 * request and builds the response its fault names, or returns false so that the request can be
 * handled normally. The rules are shared between server threads under m_mutex, while a response
 * already under way works from its own copy of the rule.
 */
#include "HostileMode.h"

#include "Routes.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace sandbox {

namespace {

constexpr size_t kHugeBytes = 50 * 1024 * 1024;
constexpr size_t kPiece = 64 * 1024;
constexpr char kJson[] = "application/json; charset=utf-8";

// The bytes of a JSON object {"data":"xxx...x"} of `total` bytes, from `offset`, at most `length`.
std::string hugePiece(size_t offset, size_t length, size_t total)
{
    // The head is 9 bytes and the tail 2, so with the total of 52428800 the closing quote falls at
    // offset 52428798 and the brace at 52428799. The bytes depend only on the offset, so pieces of
    // whatever size join into one valid JSON object.
    static const std::string head = "{\"data\":\"";
    static const std::string tail = "\"}";
    std::string piece;
    piece.reserve(length);
    for (size_t at = offset; at < offset + length && at < total; ++at) {
        if (at < head.size())
            piece += head[at];
        else if (at >= total - tail.size())
            piece += tail[at - (total - tail.size())];
        else
            piece += 'x';
    }
    return piece;
}

QByteArray truncatedBody()
{
    QByteArray body = "{\"data\":\"";
    body += QByteArray(4096, 'x');
    body += "\",\"msg\":\"ok\"}";
    return body;
}

} // namespace

HostileMode::HostileMode()
{
    // A client that gives up on a slow or huge answer closes its connection; writing on must fail
    // with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

HostileMode::~HostileMode()
{
    m_stopping.store(true);
}

const QStringList &HostileMode::faultNames()
{
    // The names a rule may carry. answer() treats "500" as its last case, so a name added here
    // without a branch there would be answered with a 500.
    static const QStringList names{QStringLiteral("slow"),      QStringLiteral("huge"),   QStringLiteral("huge-chunked"),
                                   QStringLiteral("truncated"), QStringLiteral("object"), QStringLiteral("array"),
                                   QStringLiteral("utf8"),      QStringLiteral("empty"),  QStringLiteral("500"),
                                   QStringLiteral("given")};
    return names;
}

void HostileMode::installControlRoutes(httplib::Server &server)
{
    server.Put("/__sandbox/hostile", [this](const httplib::Request &request, httplib::Response &response) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        const QJsonObject object = document.object();
        Rule rule;
        rule.fault = object.value(QStringLiteral("fault")).toString();
        rule.match = object.value(QStringLiteral("match")).toString();
        rule.method = object.value(QStringLiteral("method")).toString().toUpper();
        // Negative means without limit, since take() compares hits only when times is zero or
        // more; with 0 the rule is never used.
        rule.times = object.value(QStringLiteral("times")).toInt(-1);
        rule.intervalMs = object.value(QStringLiteral("interval")).toInt(1000);
        rule.body = object.value(QStringLiteral("body")).toString().toUtf8();
        rule.pattern = QRegularExpression(QRegularExpression::escape(rule.match).replace(QStringLiteral("\\*"), QStringLiteral("[^/]+")));
        // "given" needs a real string, because a missing body and an empty one both read as empty
        // above; an empty string sent on purpose is accepted.
        if (error.error != QJsonParseError::NoError || !document.isObject() || !faultNames().contains(rule.fault)
            || rule.intervalMs <= 0 || (rule.fault == QLatin1String("given") && !object.value(QStringLiteral("body")).isString())) {
            sendJson(response, R"({"error":"expected {\"fault\": one of the fault names, \"match\": a path part}"})", 400);
            return;
        }
        {
            // The block ends the lock before rulesJson(), which takes m_mutex itself.
            std::lock_guard lock(m_mutex);
            m_rules.push_back(rule);
        }
        sendJson(response, QJsonDocument(rulesJson()).toJson(QJsonDocument::Compact));
    });
    server.Get("/__sandbox/hostile", [this](const httplib::Request &, httplib::Response &response) {
        sendJson(response, QJsonDocument(rulesJson()).toJson(QJsonDocument::Compact));
    });
    server.Delete("/__sandbox/hostile", [this](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        m_rules.clear();
        response.status = 204;
    });
}

QJsonArray HostileMode::rulesJson() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray rules;
    for (const Rule &rule : m_rules) {
        rules.append(QJsonObject{{QStringLiteral("fault"), rule.fault},
                                 {QStringLiteral("match"), rule.match},
                                 {QStringLiteral("method"), rule.method},
                                 {QStringLiteral("times"), rule.times},
                                 {QStringLiteral("hits"), rule.hits},
                                 {QStringLiteral("sent"), double(rule.sent->load())}});
    }
    return rules;
}

std::optional<HostileMode::Rule> HostileMode::take(const httplib::Request &request)
{
    const QString path = QString::fromStdString(request.path);
    const QString method = QString::fromStdString(request.method).toUpper();
    std::lock_guard lock(m_mutex);
    for (Rule &rule : m_rules) {
        // A used-up rule stays in the list but is passed over, so a later one that fits gets its
        // turn: with times 2, the third request goes on to the next rule.
        if (rule.times >= 0 && rule.hits >= rule.times)
            continue;
        if (!rule.method.isEmpty() && rule.method != method)
            continue;
        if (!rule.pattern.match(path).hasMatch())
            continue;
        // Counted under the lock, so two requests at once cannot both take a rule's last use.
        ++rule.hits;
        return rule;
    }
    return std::nullopt;
}

bool HostileMode::answer(const httplib::Request &request, httplib::Response &response)
{
    // The control routes are exempt, or a rule that fits every path would also catch the request
    // meant to clear it.
    if (request.path.rfind("/__sandbox/", 0) == 0)
        return false;
    const auto rule = take(request);
    if (!rule)
        return false;
    std::fprintf(stderr, "sandbox: hostile %s for %s %s\n", qPrintable(rule->fault), request.method.c_str(),
                 request.path.c_str());
    response.set_header("Connection", "close");
    response.status = 200;
    const QString &fault = rule->fault;
    // Points to the same counter as the stored rule, so bytes written later still show in
    // rulesJson(). Answers made with sendJson or sendText do not add to it.
    const auto sent = rule->sent;
    // Counts what the connection took.
    auto write = [sent](httplib::DataSink &sink, const char *data, size_t length) {
        if (!sink.write(data, length))
            return false;
        sent->fetch_add(qint64(length));
        return true;
    };
    if (fault == QLatin1String("slow")) {
        const auto interval = std::chrono::milliseconds(rule->intervalMs);
        response.set_chunked_content_provider(kJson, [this, interval, write](size_t offset, httplib::DataSink &sink) {
            // The opening goes out at once, then one x per interval. The string is not closed and
            // done() is not called, so the answer ends only on a stop or when the client is gone.
            if (offset == 0)
                return write(sink, "{\"data\":\"", 9);
            std::this_thread::sleep_for(interval);
            // Looked at after the sleep, so a stop takes effect within about one interval.
            if (m_stopping.load() || !sink.is_writable())
                return false;
            return write(sink, "x", 1);
        });
    } else if (fault == QLatin1String("huge")) {
        response.set_content_provider(kHugeBytes, kJson, [write](size_t offset, size_t length, httplib::DataSink &sink) {
            // length may be all that remains of the 50 MiB; the cap keeps each piece to 64 KiB.
            const std::string piece = hugePiece(offset, std::min(length, kPiece), kHugeBytes);
            return write(sink, piece.data(), piece.size());
        });
    } else if (fault == QLatin1String("huge-chunked")) {
        response.set_chunked_content_provider(kJson, [write](size_t offset, httplib::DataSink &sink) {
            // No length is announced in this form, so the provider must mark the end itself, here
            // after 800 full pieces.
            if (offset >= kHugeBytes) {
                sink.done();
                return true;
            }
            const std::string piece = hugePiece(offset, kPiece, kHugeBytes);
            return write(sink, piece.data(), piece.size());
        });
    } else if (fault == QLatin1String("truncated")) {
        const QByteArray body = truncatedBody();
        // Announces all 4118 bytes but writes 2059, which cuts the text in the middle of the run
        // of x.
        response.set_content_provider(size_t(body.size()), kJson, [body, write](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset > 0)
                return false; // the connection is closed with half the answer sent
            return write(sink, body.constData(), size_t(body.size() / 2));
        });
    } else if (fault == QLatin1String("object")) {
        sendJson(response, R"({"unexpected":[1,"2",null],"data":{"id":{}}})");
    } else if (fault == QLatin1String("array")) {
        sendJson(response, R"([1,"2",null,{"unexpected":true}])");
    } else if (fault == QLatin1String("utf8")) {
        // The JSON structure is sound, but the strings hold bytes that are not valid UTF-8; \xFE
        // and \xFF, for one, occur nowhere in that encoding.
        sendJson(response, QByteArray("{\"msg\":\"\xC3\x28\xFF\",\"id\":\"\xFE\xFE\",\"data\":[\"\xED\xA0\x80\"]}"));
    } else if (fault == QLatin1String("given")) {
        sendJson(response, rule->body);
    } else if (fault == QLatin1String("empty")) {
        sendText(response, QByteArray(), kJson);
    } else {
        sendJson(response, R"({"error":"Internal Server Error"})", 500);
    }
    return true;
}

} // namespace sandbox
