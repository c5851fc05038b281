#pragma once

// Internal to platform/net: the network thread's private state, shared by the files of its roles:
// NetworkLoop.cpp (the loop, its two threads and the waiters that drive it), NetworkTransfers.cpp
// (a transfer's set-up, its callbacks, completion and time limits) and NetworkShutdown.cpp (the
// end of the loop).

#include "platform/net/NetworkThread.h"
#include "platform/net/TrustStore.h"

#include <curl/curl.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::netdetail {

using Clock = std::chrono::steady_clock;

struct Transfer {
    quint64 id = 0;
    // The thread that asked for the transfer (for a redirect's, the first request's).
    std::thread::id starter;
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    TransferRequest request;
    std::shared_ptr<TransferHandler> handler;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int statusCode = 0;
    HttpHeaders headers;
    bool headDelivered = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;
    // The answer's bytes so far (head and body) and the current window of the speed check, which
    // starts with the answer's first byte: a server may think before it answers (the idle time-out
    // covers that), but once it answers it must keep up the minimum speed.
    bool answerStarted = false;
    qint64 answerBytes = 0;
    Clock::time_point windowStart;
    qint64 windowStartBytes = 0;
    qint64 bodyBytes = 0;
    bool tooLarge = false;

    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

// The private state whose loop the calling thread runs now, if any.
inline thread_local const void *t_drivingLoop = nullptr;
// The thread that asked for the transfer whose completion is being delivered, if any.
inline thread_local std::thread::id t_completing;

class CompletingScope {
public:
    explicit CompletingScope(std::thread::id starter)
        : m_previous(std::exchange(t_completing, starter))
    {
    }
    ~CompletingScope() { t_completing = m_previous; }
    CompletingScope(const CompletingScope &) = delete;
    CompletingScope &operator=(const CompletingScope &) = delete;

private:
    std::thread::id m_previous;
};

struct DeferredJob {
    std::function<void(bool)> job;
    std::thread::id starter;
};

struct NetworkThread::Private {
    CURLM *multi = nullptr;
    // Two threads take turns at the loop: one runs it, the other stands by. The one that runs it
    // may let it go to run work handed to it (deferUntilRoundEnds) while the other takes over.
    std::thread threads[2];
    std::condition_variable roleChanged; // with commandMutex
    bool driving = false;                // under commandMutex: a thread runs the loop
    std::atomic_bool drivingNow{false};  // the same, for a look without the mutex
    std::atomic_bool helperDriving{false}; // a waiter that helps (WaitHelper) runs the loop
    int standingBy = 0;                  // under commandMutex: threads waiting to take the loop over
    std::thread::id runningJobs;         // under commandMutex: the thread that let the loop go for jobs
    std::thread::id helperExpected;      // under commandMutex: a poster likely to take the loop up
    std::thread::id missedHelper;        // under commandMutex: one that did not come
    // Under commandMutex: a command posted without waking anybody, for its poster to take up (see
    // kTickingWindow); the ticking window's end, and whether a thread that stands by ticks.
    bool unwoken = false;
    Clock::time_point unwokenSince;
    std::thread::id unwokenPoster;
    Clock::time_point tickingUntil;
    bool ticking = false;
    // Jobs handed over during the current round; touched by the thread that runs the loop only.
    std::vector<DeferredJob> deferred;
    std::atomic_bool stopping{false};
    // Wakes the loop out of curl_multi_poll: one eventfd write per batch of commands (a write
    // while a wake is pending is skipped), cheaper than libcurl's own socket-pair wake-up.
    int wakeFd = -1;
    std::atomic_bool wakePending{false};
    std::mutex commandMutex;
    std::vector<std::function<void()>> commands;
    bool closed = false; // under commandMutex: the loop has ended and takes no more commands
    std::atomic<quint64> nextId{1};
    std::map<quint64, std::unique_ptr<Transfer>> transfers; // network thread only
    TrustStore trustStore;
    // Easy handles of finished transfers, reset and used again (the connections live in the multi
    // handle either way); and the CONNECT_TO list, rebuilt when the mappings change.
    std::vector<CURL *> idleHandles;
    QStringList connectToSource;
    curl_slist *connectTo = nullptr;
    std::vector<curl_slist *> retiredLists;
    // Serialises shutDown(); under it: whether the loop's threads have been ended.
    std::mutex shutDownMutex;
    bool shutDown = false;

    ~Private();

    // The loop and its waiters (NetworkLoop.cpp). setDriving: under commandMutex.
    void setDriving(bool value)
    {
        driving = value;
        drivingNow.store(value);
        if (value)
            unwoken = false; // whoever drives takes the commands
    }
    bool post(std::function<void()> command);
    void wake();
    void acknowledgeWake();
    void threadMain(bool running);
    void standBy(std::unique_lock<std::mutex> &lock);
    bool runDeferred();
    void run(const std::function<bool()> *until = nullptr);
    void helpWhileWaiting(const std::function<bool()> &done);
    void endHelping();
    void stopHelping();
    void waitMayBeOver();

    // Transfers (NetworkTransfers.cpp).
    CURL *takeHandle();
    void retire(Transfer &transfer);
    int checkTimeouts();
    void complete(quint64 id, CURLcode result);
    void add(quint64 id, std::unique_ptr<Transfer> transfer);
    void remove(quint64 id);

    // The end (NetworkShutdown.cpp).
    void cancelEverythingOpen();
};

} // namespace platform::netdetail
