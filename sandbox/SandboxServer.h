#pragma once

#include "HeldAnswers.h"
#include "HostileMode.h"
#include "RequestLog.h"
#include "Routes.h"

#include <QString>

#include <memory>

namespace httplib {
class SSLServer;
}

namespace sandbox {

struct Options {
    int port = 0; // 0: any free port
    QString certificateFile;
    QString keyFile;
    QString fixturesDir;
};

// The HTTPS back end on 127.0.0.1: static fixtures by path, the registered routes, a log line
// per request and the request log under /__sandbox/requests, with what is still under way and what
// arrived after a given request under /__sandbox/traffic (see RequestLog), answers held until a
// test lets them go (HeldAnswers) and broken ones on request (HostileMode).
class SandboxServer {
public:
    explicit SandboxServer(Options options);
    ~SandboxServer();

    // Binds; returns the port, or -1 when the certificate or the port is unusable.
    int bind();
    // Serves until stop() (blocks).
    void serve();
    void stop();

private:
    Options m_options;
    std::unique_ptr<httplib::SSLServer> m_server;
    RequestLog m_log;
    HeldAnswers m_held;
    HostileMode m_hostile;
    Context m_context;
};

} // namespace sandbox
