/*
 * Blocks server threads inside waitIfHeld until a control route, stop() or the time limit lets
 * them go. The threads share one mutex and one condition variable: the routes change the held
 * paths or the let-go tickets under the mutex, then wake the waiters, which check their own path
 * and ticket again.
 */
#include "HeldAnswers.h"

#include <httplib.h>

#include <algorithm>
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
        const std::string path = request.get_param_value("path");
        {
            std::lock_guard lock(m_mutex);
            if (request.get_param_value("one") == "1") {
                if (!letOldestGo(path)) {
                    response.status = 409;
                    return;
                }
            } else {
                m_paths.erase(path);
            }
        }
        // Wakes all, because waiters of different paths share the variable and a single wake-up
        // could reach one that must keep waiting.
        m_released.notify_all();
        response.status = 204;
    });
}

bool HeldAnswers::letOldestGo(const std::string &path)
{
    const auto waiting = m_waiting.find(path);
    if (waiting == m_waiting.end() || waiting->second.empty())
        return false;
    // The ticket leaves the queue here, not when its thread wakes, so a second release right after
    // this one picks the next request.
    m_letGo.insert(waiting->second.front());
    waiting->second.pop_front();
    return true;
}

void HeldAnswers::waitIfHeld(const httplib::Request &request)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping || m_paths.find(request.path) == m_paths.end())
        return;
    const std::uint64_t ticket = m_nextTicket++;
    m_waiting[request.path].push_back(ticket);
    // The wait gives up the mutex, so the control routes can run meanwhile.
    m_released.wait_for(lock, std::chrono::minutes(1), [&] {
        return m_stopping || m_paths.find(request.path) == m_paths.end() || m_letGo.count(ticket) > 0;
    });
    // Gone on, however it was let go (or the minute passed): no longer waiting.
    m_letGo.erase(ticket);
    auto &queue = m_waiting[request.path];
    queue.erase(std::remove(queue.begin(), queue.end(), ticket), queue.end());
    if (queue.empty())
        m_waiting.erase(request.path);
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
