#pragma once

// Internal to platform/net: the network thread's private state, shared by the files of its roles:
// NetworkThread.cpp (the thread and its loop), NetworkTransfers.cpp (a transfer's set-up, its
// callbacks, completion and time limits) and NetworkShutdown.cpp (the end of the loop).

#include "platform/net/NetworkThread.h"
#include "platform/net/ResponseHeadReader.h"
#include "platform/net/TrustStore.h"

#include <curl/curl.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::netdetail {

using Clock = std::chrono::steady_clock;

// How long the loop stays awake for the next command once its last open transfer has completed.
inline constexpr auto kLinger = std::chrono::microseconds(50);

struct Transfer {
    quint64 id = 0;
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    TransferRequest request;
    std::shared_ptr<TransferHandler> handler;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ResponseHeadReader head;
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

struct NetworkThread::Private {
    // Made with the network thread, cleaned up once it has been joined. Other threads touch it
    // only through curl_multi_wakeup, under commandMutex while the loop is open.
    CURLM *multi = nullptr;
    std::thread thread;
    std::atomic_bool stopping{false};
    std::mutex commandMutex;
    std::vector<std::function<void()>> commands; // under commandMutex
    bool closed = false;                         // under commandMutex: the loop takes no more commands
    bool lingering = false;                      // under commandMutex: awake for the next command, no wake-up needed
    std::atomic_bool commandsWaiting{false};     // !commands.empty(), read without the lock by the lingering loop
    std::atomic<quint64> nextId{1};

    // The network thread's alone.
    std::map<quint64, std::unique_ptr<Transfer>> transfers;
    TrustStore trustStore;
    // Easy handles of finished transfers, reset and used again (the connections live in the multi
    // handle either way); and the CONNECT_TO list, rebuilt when the mappings change.
    std::vector<CURL *> idleHandles;
    QStringList connectToSource;
    curl_slist *connectTo = nullptr;
    std::vector<curl_slist *> retiredLists;
    // How many transfers the end found open (set by the network thread before it ends).
    int cancelledAtEnd = 0;

    // Serialises shutDown(); under it: whether the thread has been ended.
    std::mutex shutDownMutex;
    bool shutDown = false;

    ~Private();

    // The loop (NetworkThread.cpp).
    bool post(std::function<void()> command);
    void run();
    bool lingerForCommands();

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
