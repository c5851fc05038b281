#include "SandboxServer.h"

#include <httplib.h>

#include <cstdio>

namespace sandbox {

namespace {
// The log's own routes and the health check stay out of the log.
bool isControlPath(const httplib::Request &request)
{
    return request.path.rfind("/__sandbox/", 0) == 0;
}
} // namespace

SandboxServer::SandboxServer(Options options)
    : m_options(std::move(options))
{
    m_context.fixturesDir = m_options.fixturesDir;
    m_context.log = &m_log;
}

SandboxServer::~SandboxServer() = default;

int SandboxServer::bind()
{
    m_server = std::make_unique<httplib::SSLServer>(m_options.certificateFile.toLocal8Bit().constData(),
                                                    m_options.keyFile.toLocal8Bit().constData());
    if (!m_server->is_valid())
        return -1;
    m_server->set_tcp_nodelay(true);
    // Clients keep connections open and run many requests at once (web pages, parallel tests).
    m_server->set_keep_alive_max_count(1000);
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    m_server->set_mount_point("/", (m_options.fixturesDir + QStringLiteral("/www")).toLocal8Bit().constData());
    // The request log: entered before any route runs, completed before the answer is written (the
    // library's logger runs only after the answer has gone, when a client may already have read
    // the log without its own request in it).
    m_server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (!isControlPath(request)) {
            m_log.begin(request);
            m_held.waitIfHeld(request);
            if (m_hostile.answer(request, response))
                return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->set_post_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (!isControlPath(request))
            m_log.complete(request, response.status);
    });
    m_server->set_logger([](const httplib::Request &request, const httplib::Response &response) {
        std::fprintf(stderr, "sandbox: %s %s -> %d\n", request.method.c_str(), request.target.c_str(),
                     response.status);
    });

    // Answered requests; "?open=1" adds those still being worked on.
    m_server->Get("/__sandbox/requests", [this](const httplib::Request &request, httplib::Response &response) {
        sendJson(response, m_log.toJson(request.has_param("open")));
    });
    // What arrived after request number "since", and what is still being worked on (RequestLog).
    m_server->Get("/__sandbox/traffic", [this](const httplib::Request &request, httplib::Response &response) {
        sendJson(response, m_log.trafficJson(QByteArray::fromStdString(request.get_param_value("since")).toLongLong()));
    });
    m_server->Delete("/__sandbox/requests", [this](const httplib::Request &, httplib::Response &response) {
        m_log.clear();
        response.status = 204;
    });
    // Answers held until the test lets them go (see HeldAnswers), broken answers on request (see
    // HostileMode).
    m_held.installControlRoutes(*m_server);
    m_hostile.installControlRoutes(*m_server);
    m_server->Get("/__sandbox/health", [](const httplib::Request &, httplib::Response &response) {
        sendJson(response, R"({"status":"ok"})");
    });

    const int port = m_options.port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                         : (m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1);
    if (port <= 0)
        return -1;
    m_context.port = port;
    installAllRoutes(*m_server, m_context);
    return port;
}

void SandboxServer::serve()
{
    m_server->listen_after_bind();
}

void SandboxServer::stop()
{
    // The server's workers end only once no answer is held.
    m_held.stop();
    if (m_server)
        m_server->stop();
}

} // namespace sandbox
