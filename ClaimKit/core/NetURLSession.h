#pragma once

#include "core/URLSession.h"

#include <memory>

namespace platform {
class UrlSession;
}

namespace ck {

// The request layer's session over the platform's URL session (libcurl), completions on a serial
// queue of its own.
class NetURLSession : public URLSession {
public:
    // The framework's session: the default headers, a request time-out of 180 s.
    static std::shared_ptr<NetURLSession> makeFrameworkSession();

    explicit NetURLSession(std::shared_ptr<platform::UrlSession> session);
    std::shared_ptr<DataTask> dataTask(const URLRequest &request, DataTaskCompletion completion) override;

private:
    std::shared_ptr<platform::UrlSession> m_session;
};

} // namespace ck
