#include "platform/net/NetworkThread.h"

#include "platform/net/CurlErrors.h"
#include "platform/net/EncodedUrl.h"
#include "platform/net/TrustStore.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/dispatch/WaitHelper.h>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::netdetail {

using Clock = std::chrono::steady_clock;

TransferHandler::~TransferHandler() = default;

namespace {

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

size_t onHeader(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t length = size * count;
    transfer->lastActivity = Clock::now();
    if (!transfer->answerStarted) {
        transfer->answerStarted = true;
        transfer->windowStart = transfer->lastActivity;
    }
    transfer->answerBytes += qint64(length);
    if (transfer->headDelivered)
        return length; // trailers
    QByteArray line(buffer, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        transfer->headers = HttpHeaders();
        const QList<QByteArray> parts = line.split(' ');
        transfer->statusCode = parts.value(1).toInt();
        return length;
    }
    if (line.isEmpty()) {
        const int status = transfer->statusCode;
        if (status >= 100 && status < 200 && status != 101)
            return length; // an interim answer; the real head follows
        const qint64 limit = transfer->request.maximumBodyBytes;
        if (limit > 0 && transfer->request.method.toUpper() != "HEAD") {
            bool known = false;
            const qint64 announced = transfer->headers.value(QStringLiteral("Content-Length")).trimmed().toLongLong(&known);
            if (known && announced > limit) {
                // Refused before a byte of it is read.
                transfer->tooLarge = true;
                return 0;
            }
        }
        transfer->headDelivered = true;
        transfer->handler->transferDidReceiveHead(status, transfer->headers);
        return length;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !transfer->headers.isEmpty()) {
        // An obsolete folded line continues the previous field.
        auto fields = transfer->headers.fields();
        auto last = fields.takeLast();
        HttpHeaders rebuilt;
        for (const auto &field : fields)
            rebuilt.add(field.first, field.second);
        rebuilt.add(last.first, last.second + QLatin1Char(' ') + QString::fromUtf8(line.trimmed()));
        transfer->headers = rebuilt;
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        transfer->headers.add(QString::fromLatin1(line.left(colon).trimmed()), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    return length;
}

size_t onData(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t length = size * count;
    transfer->lastActivity = Clock::now();
    if (!transfer->headDelivered) {
        // A head that never ended with a blank line (HTTP/0.9 and the like) is no valid answer.
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->answerBytes += qint64(length);
    transfer->bodyBytes += qint64(length);
    const qint64 limit = transfer->request.maximumBodyBytes;
    if (limit > 0 && transfer->bodyBytes > limit) {
        transfer->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->handler->transferDidReceiveData(buffer, length);
    return length;
}

int onProgress(void *userdata, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    if (downloaded != transfer->lastDownloaded || uploaded != transfer->lastUploaded) {
        transfer->lastDownloaded = downloaded;
        transfer->lastUploaded = uploaded;
        transfer->lastActivity = Clock::now();
    }
    return 0;
}

} // namespace

// How long a thread that stands by, woken for a command, leaves the loop to the command's poster
// when that is likely to take it up itself (it did the last time it waited).
constexpr auto kHelperGrace = std::chrono::microseconds(20);
// For a while after a waiter took the loop up, one thread that stands by looks in every tick, so
// that a command of a likely helper needs no wake-up: the helper takes it up, or the ticking thread
// does once it has waited for the helper for kUnwokenGrace.
constexpr auto kTickingWindow = std::chrono::milliseconds(100);
constexpr auto kTick = std::chrono::milliseconds(5);
constexpr auto kUnwokenGrace = std::chrono::microseconds(200);

// The private state whose loop the calling thread runs now, if any.
thread_local const void *t_drivingLoop = nullptr;
// True while the calling thread drives the loop as a waiter that helps (WaitHelper).
thread_local bool t_helping = false;
// Set once the calling thread has taken the loop up to wait for its own request.
thread_local bool t_helpsWithItsRequests = false;
// The thread that asked for the transfer whose completion is being delivered, if any.
thread_local std::thread::id t_completing;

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

    ~Private()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
        for (CURL *easy : idleHandles)
            curl_easy_cleanup(easy);
        curl_slist_free_all(connectTo);
        for (curl_slist *list : retiredLists)
            curl_slist_free_all(list);
    }

    CURL *takeHandle()
    {
        if (idleHandles.empty())
            return curl_easy_init();
        CURL *easy = idleHandles.back();
        idleHandles.pop_back();
        curl_easy_reset(easy);
        return easy;
    }

    // Takes the transfer out of the multi handle and keeps its easy handle for the next one.
    void retire(Transfer &transfer)
    {
        if (!transfer.easy)
            return;
        curl_multi_remove_handle(multi, transfer.easy);
        if (idleHandles.size() < 16) {
            idleHandles.push_back(transfer.easy);
            transfer.easy = nullptr;
        }
    }

    // Under commandMutex.
    void setDriving(bool value)
    {
        driving = value;
        drivingNow.store(value);
        if (value)
            unwoken = false; // whoever drives takes the commands
    }

    // False once the loop has ended: the command is dropped.
    bool post(std::function<void()> command)
    {
        bool running = false;
        bool inJobs = false;
        bool helperComes = false;
        {
            std::lock_guard lock(commandMutex);
            if (closed)
                return false;
            commands.push_back(std::move(command));
            running = driving;
            // A thread that took the loop up when it waited the last time likely does so again
            // (it starts a request and waits for it): the thread woken below leaves it a moment.
            // One that then did not come is not expected again until it helps once more.
            if (t_helpsWithItsRequests && missedHelper == std::this_thread::get_id()) {
                t_helpsWithItsRequests = false;
                missedHelper = {};
            }
            if (!running) {
                helperComes = t_helpsWithItsRequests && !t_drivingLoop;
                if (helperComes && ticking && !unwoken) {
                    // A thread that stands by looks in soon anyway: nobody is woken.
                    unwoken = true;
                    unwokenSince = Clock::now();
                    unwokenPoster = std::this_thread::get_id();
                    return true;
                }
                // Woken now, a thread that stands by takes every command at once.
                unwoken = false;
                helperExpected = helperComes ? std::this_thread::get_id() : std::thread::id();
            }
            // Not the thread in the jobs: it cannot come back while it posts.
            inJobs = runningJobs != std::thread::id() && runningJobs != std::this_thread::get_id();
        }
        if (running) {
            wake();
            return true;
        }
        // Nobody runs the loop while nothing is open (its threads stand by: wake one) or while its
        // last thread does jobs. Such a job is mostly a moment's work (a completion that hands its
        // answer on), after which that thread takes the loop up again and finds the command: a
        // short wait for that spares waking the thread standing by, which takes the loop up if the
        // job takes longer (it may wait for this very command). A poster that takes the loop up
        // itself needs neither.
        if (inJobs && !helperComes) {
            const auto until = Clock::now() + std::chrono::microseconds(50);
            while (Clock::now() < until) {
                if (drivingNow.load())
                    return true;
                std::this_thread::yield();
            }
        }
        roleChanged.notify_one();
        return true;
    }

    void wake()
    {
        if (wakeFd < 0) {
            curl_multi_wakeup(multi);
            return;
        }
        if (wakePending.exchange(true))
            return;
        const eventfd_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // Called by the loop before it takes the commands: a command posted after this wakes it again.
    // The eventfd is drained before the flag is cleared: cleared first, a poster could see the flag
    // down and write, the drain would swallow that write, and the flag would stay up with nothing
    // left to wake the loop; every later post would then skip its write and wait for the loop's
    // one-second poll.
    void acknowledgeWake()
    {
        if (wakeFd < 0)
            return;
        eventfd_t count = 0;
        while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
        wakePending.store(false);
    }

    // Each of the two threads: runs the loop (the first one from the start) or stands by until it
    // needs one, and stands by again once it has let the loop go.
    void threadMain(bool running)
    {
        std::unique_lock lock(commandMutex);
        for (;;) {
            if (!running) {
                ++standingBy;
                const auto needed = [this] { return closed || (!driving && (stopping.load() || !commands.empty())); };
                for (;;) {
                    standBy(lock);
                    if (closed)
                        break;
                    if (unwoken) {
                        // Its poster did not come for it in time.
                        missedHelper = unwokenPoster;
                        unwoken = false;
                        break;
                    }
                    if (helperExpected == std::thread::id())
                        break;
                    // The command's poster took the loop up itself the last time it waited: give
                    // it a moment to come.
                    const std::thread::id expected = std::exchange(helperExpected, std::thread::id());
                    lock.unlock();
                    const auto until = Clock::now() + kHelperGrace;
                    while (!drivingNow.load() && Clock::now() < until)
                        std::this_thread::yield();
                    lock.lock();
                    if (needed()) {
                        missedHelper = expected;
                        break;
                    }
                }
                --standingBy;
                if (closed)
                    return;
                setDriving(true);
            }
            running = false;
            lock.unlock();
            run();
            lock.lock();
            if (closed)
                return;
        }
    }

    // Under commandMutex (held by `lock`), on a thread that stands by: returns when the loop needs
    // it or has ended. One such thread ticks during the window after a waiter took the loop up,
    // and takes up a command posted without a wake once its poster had time to come.
    void standBy(std::unique_lock<std::mutex> &lock)
    {
        for (;;) {
            if (closed)
                break;
            const auto now = Clock::now();
            if (!driving && (stopping.load() || !commands.empty())) {
                if (!unwoken || now >= unwokenSince + kUnwokenGrace)
                    break;
                roleChanged.wait_until(lock, unwokenSince + kUnwokenGrace);
                continue;
            }
            if (!ticking && now < tickingUntil) {
                ticking = true;
                roleChanged.wait_until(lock, std::min(tickingUntil, now + kTick));
                ticking = false;
                continue;
            }
            roleChanged.wait(lock);
        }
    }

    // Called at the end of a round with jobs handed over: lets the loop go and runs them here
    // when no transfer is open and the other thread stands by to take the loop up; otherwise hands
    // them on from here. False when this thread no longer runs the loop.
    bool runDeferred()
    {
        std::vector<DeferredJob> jobs;
        jobs.swap(deferred);
        bool letGo = false;
        if (transfers.empty()) {
            std::lock_guard lock(commandMutex);
            if (commands.empty() && standingBy > 0 && !stopping.load()) {
                setDriving(false);
                // A waiter that helped is none of the loop's threads: it comes back to its wait.
                if (!t_helping)
                    runningJobs = std::this_thread::get_id();
                letGo = true;
            }
        }
        if (!letGo) {
            for (auto &entry : jobs)
                entry.job(false);
            return true;
        }
        t_drivingLoop = nullptr;
        // A waiter that helps runs here only the work of transfers it asked for itself (what it
        // waits for, most likely); other work goes to its own queue's threads as before.
        const bool helping = t_helping;
        endHelping();
        for (auto &entry : jobs)
            entry.job(!helping || entry.starter == std::this_thread::get_id());
        jobs.clear(); // what they hold goes before the loop is taken up again
        std::lock_guard lock(commandMutex);
        if (!helping)
            runningJobs = {};
        // With nothing to do, this thread stands by; the next command wakes one that does. A
        // waiter that helped goes back to its wait, and a command whose poster is expected to take
        // the loop up is left to it: either way, post() woke a thread that stands by, which takes
        // the loop up if nobody else does.
        if (helping || driving || closed || helperExpected != std::thread::id() || unwoken
            || (commands.empty() && !stopping.load()))
            return false;
        setDriving(true);
        t_drivingLoop = this;
        return true;
    }

    // Runs the loop until it ends or is let go to another thread; with `until`, for a waiter that
    // helps, also once until() is true.
    void run(const std::function<bool()> *until = nullptr)
    {
        t_drivingLoop = this;
        t_helping = until != nullptr;
        curl_waitfd wakeWait{};
        wakeWait.fd = wakeFd;
        wakeWait.events = CURL_WAIT_POLLIN;
        bool woken = false;
        while (!stopping.load()) {
            if (until && (*until)()) {
                stopHelping();
                return;
            }
            // A wake written while nobody ran the loop is taken with the commands below.
            if (woken || wakePending.load())
                acknowledgeWake();
            std::vector<std::function<void()>> pending;
            {
                std::lock_guard lock(commandMutex);
                pending.swap(commands);
            }
            for (auto &command : pending)
                command();

            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                quint64 *id = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &id);
                const CURLcode result = message->data.result;
                if (id)
                    complete(*id, result);
            }
            const int waitMs = checkTimeouts();
            if (!deferred.empty()) {
                if (!runDeferred())
                    return;
                // Commands came while the jobs ran.
                woken = false;
                continue;
            }
            if (transfers.empty()) {
                // Nothing open: no socket to wait on. The thread stands by, and the next command
                // wakes one (cheaper than waking a loop asleep in poll).
                std::lock_guard lock(commandMutex);
                if (commands.empty() && !stopping.load()) {
                    setDriving(false);
                    t_drivingLoop = nullptr;
                    endHelping();
                    return;
                }
                woken = false;
                continue;
            }
            wakeWait.revents = 0;
            curl_multi_poll(multi, wakeFd < 0 ? nullptr : &wakeWait, wakeFd < 0 ? 0 : 1, waitMs, nullptr);
            woken = wakeWait.revents != 0;
        }
        cancelEverythingOpen();
        for (auto &entry : std::exchange(deferred, {}))
            entry.job(false);
        for (CURL *easy : idleHandles)
            curl_easy_cleanup(easy);
        idleHandles.clear();
        t_drivingLoop = nullptr;
        endHelping();
        roleChanged.notify_all();
    }

    // A thread about to block takes the loop up when nobody drives it and a command waits: mostly
    // the start of the request it is about to wait for. Reading the answer itself spares waking a
    // loop thread for the request and waking this thread again for the answer. It lets the loop
    // go once its wait is over (at the end of a round). Not a thread that drives the loop already
    // (a transfer call that waits).
    void helpWhileWaiting(const std::function<bool()> &done)
    {
        if (t_drivingLoop)
            return;
        {
            std::lock_guard lock(commandMutex);
            if (closed || driving || commands.empty() || stopping.load())
                return;
            helperExpected = {};
            tickingUntil = Clock::now() + kTickingWindow;
            setDriving(true);
            helperDriving.store(true);
            t_helpsWithItsRequests = true;
        }
        run(&done);
    }

    // On the thread that helped, once it no longer drives the loop.
    void endHelping()
    {
        if (std::exchange(t_helping, false))
            helperDriving.store(false);
    }

    // The waiter that helped has what it waited for: the loop goes to a thread that stands by
    // when there is work for it.
    void stopHelping()
    {
        bool handOver = false;
        {
            std::lock_guard lock(commandMutex);
            setDriving(false);
            // A thread that stands by takes the loop up for commands; open transfers count as one.
            if (!transfers.empty() && commands.empty())
                commands.emplace_back([] {});
            handOver = !commands.empty();
        }
        t_drivingLoop = nullptr;
        endHelping();
        if (handOver)
            roleChanged.notify_one();
    }

    // A semaphore was signaled, maybe the one a helping waiter waits for: its loop, maybe asleep in
    // poll, looks again. The fence orders the signal's release before the look at the flag, as
    // the helper sets the flag before it looks at its semaphore.
    void waitMayBeOver()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (helperDriving.load() && t_drivingLoop != this)
            wake();
    }

    // The loop has ended (the process is ending): every transfer still open, those whose start
    // was posted but not yet taken included, completes with a cancellation, so that nobody waits
    // for an answer that can no longer come. A cancel posted before the end still removes its
    // transfer without a word.
    void cancelEverythingOpen()
    {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(commandMutex);
            closed = true;
            pending.swap(commands);
        }
        for (auto &command : pending)
            command();
        std::map<quint64, std::unique_ptr<Transfer>> open;
        open.swap(transfers);
        for (auto &[id, transfer] : open) {
            retire(*transfer);
            const auto handler = transfer->handler;
            const QUrl url = transfer->request.url;
            const CompletingScope scope(transfer->starter);
            transfer.reset();
            handler->transferDidComplete(NetError(UrlErrorCode::Cancelled, url, QStringLiteral("the network has stopped")));
        }
    }

    // Fails transfers that went idle or ran out of time; returns how long the loop may sleep.
    int checkTimeouts()
    {
        const auto now = Clock::now();
        auto wait = std::chrono::milliseconds(1000);
        std::vector<std::pair<quint64, QString>> expired;
        for (const auto &[id, transfer] : transfers) {
            const TransferRequest &request = transfer->request;
            const auto idleEnd = transfer->lastActivity + request.idleTimeout;
            auto end = std::min(idleEnd, request.deadline);
            if (end <= now) {
                expired.emplace_back(id, request.deadline <= now ? QStringLiteral("the answer took too long")
                                                                 : QStringLiteral("no progress in time"));
                continue;
            }
            if (transfer->answerStarted && request.minimumSpeed > 0 && request.minimumSpeedWindow.count() > 0) {
                const auto windowEnd = transfer->windowStart + request.minimumSpeedWindow;
                if (windowEnd <= now) {
                    const double seconds = std::chrono::duration<double>(now - transfer->windowStart).count();
                    if (double(transfer->answerBytes - transfer->windowStartBytes) < request.minimumSpeed * seconds) {
                        expired.emplace_back(id, QStringLiteral("the answer came too slowly"));
                        continue;
                    }
                    transfer->windowStart = now;
                    transfer->windowStartBytes = transfer->answerBytes;
                    end = std::min(end, now + request.minimumSpeedWindow);
                } else {
                    end = std::min(end, windowEnd);
                }
            }
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(end - now));
        }
        for (const auto &[id, reason] : expired) {
            auto found = transfers.find(id);
            if (found == transfers.end())
                continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            transfers.erase(found);
            retire(*transfer);
            const auto handler = transfer->handler;
            const QUrl url = transfer->request.url;
            const CompletingScope scope(transfer->starter);
            transfer.reset();
            handler->transferDidComplete(NetError(UrlErrorCode::TimedOut, url, reason));
        }
        return expired.empty() ? int(std::max<qint64>(wait.count(), 1)) : 0;
    }

    void complete(quint64 id, CURLcode result)
    {
        auto found = transfers.find(id);
        if (found == transfers.end())
            return;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        transfers.erase(found);
        std::optional<NetError> error;
        if (result != CURLE_OK) {
            long verifyResult = X509_V_OK;
            curl_easy_getinfo(transfer->easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            error = transfer->tooLarge
                ? NetError(UrlErrorCode::DataLengthExceedsMaximum, transfer->request.url,
                           QStringLiteral("more than %1 bytes").arg(transfer->request.maximumBodyBytes))
                : errorFromCurl(result, verifyResult, transfer->request.url, transfer->errorBuffer);
        }
        retire(*transfer);
        if (!error && !transfer->headDelivered) {
            error = NetError(UrlErrorCode::BadServerResponse, transfer->request.url, QStringLiteral("no response head"));
        }
        const auto handler = transfer->handler;
        const CompletingScope scope(transfer->starter);
        transfer.reset();
        handler->transferDidComplete(error);
    }

    void add(quint64 id, std::unique_ptr<Transfer> transfer)
    {
        transfer->id = id;
        CURL *easy = takeHandle();
        if (!easy) {
            transfer->handler->transferDidComplete(NetError(UrlErrorCode::Unknown, transfer->request.url));
            return;
        }
        transfer->easy = easy;
        const TransferRequest &request = transfer->request;
        const QByteArray url = encodedUrl(request.url);
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer->id);

        QString extraCaFile;
        if (DevelopmentOverrides::isEnabled()) {
            const auto &overrides = DevelopmentOverrides::shared();
            if (overrides.connectTo != connectToSource) {
                // Transfers still waiting may point at the old list: it stays until the end.
                if (connectTo)
                    retiredLists.push_back(connectTo);
                connectTo = nullptr;
                for (const QString &mapping : overrides.connectTo)
                    connectTo = curl_slist_append(connectTo, mapping.toUtf8().constData());
                connectToSource = overrides.connectTo;
            }
            if (connectTo)
                curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
            extraCaFile = overrides.extraCaFile;
        }
        if (X509_STORE *store = trustStore.storeFor(extraCaFile)) {
            // The shared store replaces what libcurl would load for the connection.
            curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TrustStore::installInContext);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store);
        }

        const QByteArray method = request.method.toUpper();
        const bool sendsBody = !request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
        if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (sendsBody) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
            if (method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        } else if (method != "GET") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }

        bool hasExpect = false;
        for (const auto &[name, value] : request.headers.fields()) {
            if (name.compare(QLatin1String("Expect"), Qt::CaseInsensitive) == 0)
                hasExpect = true;
            // libcurl states the body's length itself; a second, different one would break the request.
            if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
                continue;
            // CR or LF in a name or value would smuggle another header into the request.
            if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
                || value.contains(QLatin1Char('\n')) || name.isEmpty())
                continue;
            const QByteArray line = value.isEmpty() ? name.toLatin1() + ';' : name.toLatin1() + ": " + value.toUtf8();
            transfer->headerList = curl_slist_append(transfer->headerList, line.constData());
        }
        if (!hasExpect)
            transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

        transfer->lastActivity = Clock::now();
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            const auto handler = transfer->handler;
            const QUrl failedUrl = transfer->request.url;
            transfer.reset();
            handler->transferDidComplete(NetError(UrlErrorCode::Unknown, failedUrl));
            return;
        }
        transfers.emplace(id, std::move(transfer));
    }

    void remove(quint64 id)
    {
        auto found = transfers.find(id);
        if (found == transfers.end())
            return;
        retire(*found->second);
        transfers.erase(found);
    }
};

// Lends the loop to threads about to block. It holds the loop's state for the rest of the process,
// so that a thread that found it just before the network thread stopped still finds it whole.
class LoopWaitHelper final : public WaitHelper {
public:
    explicit LoopWaitHelper(std::shared_ptr<NetworkThread::Private> loop)
        : m_loop(std::move(loop))
    {
    }
    void helpWhileWaiting(const std::function<bool()> &done) override { m_loop->helpWhileWaiting(done); }
    void waitMayBeOver() override { m_loop->waitMayBeOver(); }

private:
    std::shared_ptr<NetworkThread::Private> m_loop;
};

NetworkThread &NetworkThread::instance()
{
    static NetworkThread thread;
    return thread;
}

NetworkThread::NetworkThread()
    : d(std::make_shared<Private>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d->multi = curl_multi_init();
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Like a browser, a handful of connections per server; further requests wait for one of them
    // (servers give each connection a worker of their own and keep it while it is open).
    curl_multi_setopt(d->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    d->setDriving(true); // by the first thread, from the start
    d->threads[0] = std::thread([d = d] { d->threadMain(true); });
    d->threads[1] = std::thread([d = d] { d->threadMain(false); });
    // Made once: the network thread is made once per process.
    static auto *const helper = new LoopWaitHelper(d);
    WaitHelper::install(helper);
}

NetworkThread::~NetworkThread()
{
    WaitHelper::install(nullptr);
    d->stopping.store(true);
    d->wakePending.store(false);
    d->wake();
    std::thread::id runningJobs;
    {
        std::unique_lock lock(d->commandMutex);
        d->roleChanged.notify_all();
        d->roleChanged.wait(lock, [this] { return d->closed; });
        runningJobs = d->runningJobs;
    }
    // A thread still in a job it took over may be in it for long: it is left to end on its own,
    // with the state it holds, and touches the loop no more.
    for (auto &thread : d->threads) {
        if (!thread.joinable())
            continue;
        if (thread.get_id() == runningJobs)
            thread.detach();
        else
            thread.join();
    }
    curl_multi_cleanup(d->multi);
}

quint64 NetworkThread::start(TransferRequest request, std::shared_ptr<TransferHandler> handler)
{
    const quint64 id = d->nextId.fetch_add(1);
    auto transfer = std::make_unique<Transfer>();
    // A transfer started while another completes (a redirect) is asked for by that one's starter.
    transfer->starter = isNetworkThread() && t_completing != std::thread::id() ? t_completing : std::this_thread::get_id();
    transfer->request = std::move(request);
    transfer->handler = std::move(handler);
    // std::function needs a copyable callable; the transfer travels in a shared holder.
    auto holder = std::make_shared<std::unique_ptr<Transfer>>(std::move(transfer));
    if (!d->post([this, id, holder] { d->add(id, std::move(*holder)); })) {
        // The network thread has gone: there is no thread left to answer on, so the caller's.
        const auto &dropped = *holder;
        dropped->handler->transferDidComplete(
            NetError(UrlErrorCode::Cancelled, dropped->request.url, QStringLiteral("the network has stopped")));
    }
    return id;
}

void NetworkThread::cancel(quint64 id)
{
    d->post([this, id] { d->remove(id); });
}

bool NetworkThread::isNetworkThread() const
{
    return t_drivingLoop == d.get();
}

void NetworkThread::deferUntilRoundEnds(std::function<void(bool)> job)
{
    if (!isNetworkThread()) {
        job(false);
        return;
    }
    d->deferred.push_back({std::move(job), t_completing});
}

} // namespace platform::netdetail
