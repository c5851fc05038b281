#include "platform/web/LoopbackBridge.h"

#include "platform/web/ForwardedRequest.h"
#include "platform/web/LoopbackBridgeServer.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::web {

namespace {

using namespace std::chrono_literals;

// How long a request may wait for the head of its answer. The loading system applies its own
// time-outs well before this; it only keeps a lost answer from holding a worker for good.
constexpr auto kHeadWait = 10min;
// How often a waiting worker looks whether the bridge is stopping.
constexpr auto kStopPoll = 100ms;

bool isDroppedResponseField(const QByteArray &lowerName)
{
    static const QList<QByteArray> names = {"connection", "keep-alive", "proxy-connection", "transfer-encoding",
                                            "content-length", "content-encoding", "trailer", "upgrade"};
    return names.contains(lowerName);
}

// Ends the connection under the library, so that nothing it writes afterwards arrives.
void abortConnection(const httplib::Request &request)
{
    if (!request.ssl)
        return;
    const int fd = SSL_get_fd(request.ssl);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void sendPlain(httplib::Response &response, int status, const std::string &text)
{
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// What the forwarder delivers for one request, handed over to the worker that answers it.
class Exchange final : public BridgeExchange {
public:
    explicit Exchange(const std::atomic<bool> &stopping)
        : m_stopping(stopping)
    {
    }

    void respond(BridgeResponseHead head) override
    {
        std::lock_guard lock(m_mutex);
        if (m_head || m_ended)
            return;
        m_head = std::move(head);
        m_changed.notify_all();
    }

    void send(QByteArray data) override
    {
        if (data.isEmpty())
            return;
        std::lock_guard lock(m_mutex);
        if (!m_head || m_ended)
            return;
        m_chunks.push_back(std::move(data));
        m_changed.notify_all();
    }

    void finish() override
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_failed = !m_head;
        m_changed.notify_all();
    }

    // The reason is not kept: it names the address, which may carry what must not be logged.
    void fail(QString) override
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        m_ended = true;
        m_failed = true;
        m_changed.notify_all();
    }

    // False when the load failed before its head or the bridge is stopping.
    bool waitForHead()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHeadWait;
        std::unique_lock lock(m_mutex);
        while (!m_head && !m_ended && !m_stopping && std::chrono::steady_clock::now() < deadline)
            m_changed.wait_for(lock, kStopPoll);
        return m_head.has_value() && !m_stopping;
    }

    // True when the whole body arrived; false when the load failed or the bridge is stopping.
    bool waitForEnd()
    {
        std::unique_lock lock(m_mutex);
        while (!m_ended && !m_stopping)
            m_changed.wait_for(lock, kStopPoll);
        return m_ended && !m_failed;
    }

    bool endedWell()
    {
        std::lock_guard lock(m_mutex);
        return m_ended && !m_failed;
    }

    BridgeResponseHead head()
    {
        std::lock_guard lock(m_mutex);
        return *m_head;
    }

    QByteArray takeAll()
    {
        std::lock_guard lock(m_mutex);
        QByteArray all;
        for (QByteArray &chunk : m_chunks)
            all += chunk;
        m_chunks.clear();
        return all;
    }

    enum class Next { Data, End, Abort };
    // The next piece of the body for the connection. `stillWanted` tells whether the client still
    // reads.
    Next next(QByteArray *data, const std::function<bool()> &stillWanted)
    {
        std::unique_lock lock(m_mutex);
        while (m_chunks.empty() && !m_ended && !m_stopping) {
            m_changed.wait_for(lock, kStopPoll);
            if (m_chunks.empty() && !stillWanted())
                return Next::Abort;
        }
        if (!m_chunks.empty()) {
            *data = std::move(m_chunks.front());
            m_chunks.pop_front();
            return Next::Data;
        }
        return m_ended && !m_failed ? Next::End : Next::Abort;
    }

private:
    const std::atomic<bool> &m_stopping;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<BridgeResponseHead> m_head;
    std::deque<QByteArray> m_chunks;
    bool m_ended = false;
    bool m_failed = false;
};

// Answers arrive from the loading system already sliced by the server and decoded; the library
// would apply Range to them again and compress them on its own.
void dropLibraryEncodings(httplib::Request &request)
{
    request.ranges.clear();
    for (auto field = request.headers.begin(); field != request.headers.end();) {
        if (QByteArray::fromStdString(field->first).toLower() == "accept-encoding")
            field = request.headers.erase(field);
        else
            ++field;
    }
}

// Runs before routing: only the intercepted hosts are served.
httplib::Server::HandlerResponse screen(httplib::Request &request, httplib::Response &response,
                                        const QStringList &hosts)
{
    dropLibraryEncodings(request);
    if (!hosts.contains(QString::fromLatin1(hostOf(request.get_header_value("Host"))))) {
        sendPlain(response, 421, "Misdirected request\n");
        return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

// A load that failed (no connection, time-out, a protocol's failure) must look like a network
// failure to the engine, not like an answer: the page then fails to load, and a script's fetch()
// rejects. Closing the connection without an answer does that.
void failLoad(const httplib::Request &request, httplib::Response &response)
{
    abortConnection(request);
    response.status = 502;
    response.set_header("Connection", "close");
}

// The fields of the answer's head that the library writes itself, kept for the body's turn.
struct BodyFields {
    std::optional<std::string> contentType;
    std::optional<std::string> contentLength;
};

// Puts the status and the end-to-end fields of the answer's head on the response.
BodyFields copyHead(const BridgeResponseHead &head, httplib::Response &response)
{
    response.status = head.status;
    BodyFields body;
    for (const auto &[name, value] : head.headers) {
        const QByteArray lowerName = name.toLower();
        if (lowerName == "content-length")
            body.contentLength = value.toStdString();
        if (isDroppedResponseField(lowerName))
            continue;
        if (lowerName == "content-type") {
            body.contentType = value.toStdString();
            continue;
        }
        if (head.noStore && (lowerName == "cache-control" || lowerName == "expires" || lowerName == "pragma"))
            continue;
        response.headers.emplace(name.toStdString(), value.toStdString());
    }
    if (head.noStore)
        response.headers.emplace("Cache-Control", "no-store");
    return body;
}

void putContentType(httplib::Response &response, const std::optional<std::string> &contentType)
{
    response.headers.erase("Content-Type");
    if (contentType)
        response.headers.emplace("Content-Type", *contentType);
}

// A chunked body here would put a stray terminator on the connection, which the client reads as
// the start of the next answer.
bool isBodiless(const std::string &method, int status)
{
    return method == "HEAD" || status == 204 || status == 304 || status < 200;
}

// Passes the body on as it arrives; a client that goes away cancels the load.
void streamBody(httplib::Response &response, const std::shared_ptr<Exchange> &exchange,
                const std::function<void()> &cancel, const std::optional<std::string> &contentType)
{
    response.set_chunked_content_provider(
        contentType.value_or(std::string()),
        [exchange](size_t, httplib::DataSink &sink) {
            QByteArray data;
            switch (exchange->next(&data, [&sink] { return sink.is_writable(); })) {
            case Exchange::Next::Data:
                return sink.write(data.constData(), size_t(data.size()));
            case Exchange::Next::End:
                sink.done();
                return true;
            case Exchange::Next::Abort:
                break;
            }
            return false;
        },
        [exchange, cancel](bool success) {
            if (!success && cancel)
                cancel();
        });
}

void sendBody(const httplib::Request &request, httplib::Response &response, int status, const BodyFields &fields,
              const std::shared_ptr<Exchange> &exchange, const std::function<void()> &cancel)
{
    if (isBodiless(request.method, status)) {
        exchange->waitForEnd();
        if (request.method == "HEAD" && fields.contentLength)
            response.headers.emplace("Content-Length", *fields.contentLength);
    } else if (exchange->endedWell()) {
        response.body = exchange->takeAll().toStdString();
    } else {
        streamBody(response, exchange, cancel, fields.contentType);
    }
    putContentType(response, fields.contentType);
}

// Forwards the request and answers it with what the forwarder delivers.
void serve(const httplib::Request &request, httplib::Response &response, BridgeForwarder &forwarder,
           const std::atomic<bool> &stopping)
{
    std::optional<BridgeRequest> forwarded = toBridgeRequest(request);
    if (!forwarded) {
        sendPlain(response, 400, "Bad request\n");
        return;
    }
    auto exchange = std::make_shared<Exchange>(stopping);
    const std::function<void()> cancel = forwarder.forward(std::move(*forwarded), exchange);
    if (!exchange->waitForHead()) {
        if (cancel)
            cancel();
        failLoad(request, response);
        return;
    }
    const BridgeResponseHead head = exchange->head();
    const BodyFields fields = copyHead(head, response);
    sendBody(request, response, head.status, fields, exchange, cancel);
}

// Bodies are read through the content reader: the library's own reading refuses form bodies over
// 8 KiB and takes multipart bodies apart.
std::string readBody(const httplib::ContentReader &reader)
{
    std::string body;
    reader([&body](const char *data, size_t length) {
        body.append(data, length);
        return true;
    });
    return body;
}

} // namespace

LoopbackBridge::LoopbackBridge(BridgeCertificates certificates, QStringList hosts,
                               std::shared_ptr<BridgeForwarder> forwarder)
    : m_certificates(std::move(certificates))
    , m_hosts(std::move(hosts))
    , m_forwarder(std::move(forwarder))
{
    for (QString &host : m_hosts)
        host = host.toLower();
}

LoopbackBridge::~LoopbackBridge()
{
    stop();
}

bool LoopbackBridge::start(QString *error)
{
    if (m_server)
        return true;
    m_server = std::make_unique<LoopbackBridgeServer>(m_certificates.chainFile.toLocal8Bit().toStdString(),
                                                      m_certificates.keyFile.toLocal8Bit().toStdString());
    if (!m_server->is_valid()) {
        if (error)
            *error = QStringLiteral("the bridge cannot load its certificate");
        m_server.reset();
        return false;
    }
    // Without it, small answers wait on Nagle's algorithm for tens of milliseconds.
    m_server->set_tcp_nodelay(true);
    // Every open keep-alive connection holds a worker; the engine keeps several per host.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(5);
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(30);
    installHandlers();

    m_port = m_server->bindLoopback();
    if (m_port <= 0) {
        if (error)
            *error = QStringLiteral("the bridge cannot listen on 127.0.0.1");
        m_server.reset();
        m_port = 0;
        return false;
    }
    m_stopping = false;
    m_listenerDone = false;
    m_thread = std::thread([this, server = m_server.get()] {
        if (m_beforeListening)
            m_beforeListening(m_stopping);
        server->listen_after_bind();
        m_listenerDone = true;
    });
    return true;
}

void LoopbackBridge::stop()
{
    if (!m_server)
        return;
    m_stopping = true;
    // The server's stop() closes the listening socket only once the server thread has marked it
    // running; stopped before that, the thread would then block in accept() for ever. Its start is
    // a moment away (the port is bound already), so wait for it.
    while (!m_server->is_running() && !m_listenerDone)
        std::this_thread::yield();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void LoopbackBridge::setBeforeListeningForTesting(std::function<void(const std::atomic<bool> &)> hook)
{
    m_beforeListening = std::move(hook);
}

// The request objects the handlers get are the library's own mutable ones.
void LoopbackBridge::installHandlers()
{
    m_server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        return screen(const_cast<httplib::Request &>(request), response, m_hosts);
    });
    const auto handle = [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response, *m_forwarder, m_stopping);
    };
    const auto handleWithBody = [handle](const httplib::Request &request, httplib::Response &response,
                                         const httplib::ContentReader &reader) {
        const_cast<httplib::Request &>(request).body = readBody(reader);
        handle(request, response);
    };
    const std::string everything = ".*";
    m_server->Get(everything, handle);
    m_server->Options(everything, handle);
    m_server->Post(everything, handleWithBody);
    m_server->Put(everything, handleWithBody);
    m_server->Patch(everything, handleWithBody);
    m_server->Delete(everything, handleWithBody);
}

} // namespace platform::web
