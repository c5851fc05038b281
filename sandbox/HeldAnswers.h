#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace sandbox {

// Answers held back until a test lets them go, so that a test makes the order in which a client
// gets its answers instead of hoping for it:
//   PUT    /__sandbox/hold?path=P        requests to the path P (exactly) wait, once they are in
//                                        the request log as arrived, before their route runs
//   DELETE /__sandbox/hold?path=P        lets the waiting requests to P go on, and the later ones
//                                        pass
//   DELETE /__sandbox/hold?path=P&one=1  lets the request to P that has waited longest go on; the
//                                        others, and later ones, still wait (409 when none waits)
// A request waits at most a minute, and none waits once the server stops: a test that ends without
// letting go leaves no worker of the server waiting for ever.
class HeldAnswers {
public:
    ~HeldAnswers();

    void installControlRoutes(httplib::Server &server);
    // Returns when the request may be answered (at once when its path is not held).
    void waitIfHeld(const httplib::Request &request);
    // Lets every request go, and holds no more.
    void stop();

private:
    // Under m_mutex: lets the oldest request waiting for `path` go; false when none waits.
    bool letOldestGo(const std::string &path);

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_paths;
    // The requests waiting for each held path, oldest first, by ticket; and those let go one by
    // one that have not gone on yet.
    std::map<std::string, std::deque<std::uint64_t>> m_waiting;
    std::set<std::uint64_t> m_letGo;
    std::uint64_t m_nextTicket = 0;
    bool m_stopping = false;
};

} // namespace sandbox
