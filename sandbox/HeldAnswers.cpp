#include "HeldAnswers.h"

#include <httplib.h>

#include <chrono>

namespace sandbox {

HeldAnswers::~HeldAnswers()
{
    stop();
}

void HeldAnswers::installControlRoutes(httplib::Server &server)
{
    server.Put("/__sandbox/hold", [this](const httplib::Request &request, httplib::Response &response) {
        const std::string path = request.get_param_value("path");
        if (path.empty()) {
            response.status = 400;
            return;
        }
        std::lock_guard lock(m_mutex);
        m_paths.insert(path);
        response.status = 204;
    });
    server.Delete("/__sandbox/hold", [this](const httplib::Request &request, httplib::Response &response) {
        {
            std::lock_guard lock(m_mutex);
            m_paths.erase(request.get_param_value("path"));
        }
        m_released.notify_all();
        response.status = 204;
    });
}

void HeldAnswers::waitIfHeld(const httplib::Request &request)
{
    std::unique_lock lock(m_mutex);
    m_released.wait_for(lock, std::chrono::minutes(1),
                        [&] { return m_stopping || m_paths.find(request.path) == m_paths.end(); });
}

void HeldAnswers::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_paths.clear();
    }
    m_released.notify_all();
}

} // namespace sandbox
