#include "SandboxServer.h"

#include <httplib.h>

#include <cstdio>

namespace sandbox {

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
    m_server->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        std::fprintf(stderr, "sandbox: %s %s -> %d\n", request.method.c_str(), request.target.c_str(),
                     response.status);
        if (request.path.rfind("/__sandbox/", 0) != 0)
            m_log.record(request);
    });

    m_server->Get("/__sandbox/requests", [this](const httplib::Request &, httplib::Response &response) {
        sendJson(response, m_log.toJson());
    });
    m_server->Delete("/__sandbox/requests", [this](const httplib::Request &, httplib::Response &response) {
        m_log.clear();
        response.status = 204;
    });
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
    if (m_server)
        m_server->stop();
}

} // namespace sandbox
