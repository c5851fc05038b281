// The network loop and its threads: two threads take turns at it, and a thread that blocks in
// Semaphore::wait() may drive it meanwhile (the waiters).

#include "platform/net/NetworkThreadPrivate.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace platform::netdetail {

// How long a thread that stands by, woken for a command, leaves the loop to the command's poster
// when that is likely to take it up itself (it did the last time it waited).
constexpr auto kHelperGrace = std::chrono::microseconds(20);
// For a while after a waiter took the loop up, one thread that stands by looks in every tick, so
// that a command of a likely helper needs no wake-up: the helper takes it up, or the ticking thread
// does once it has waited for the helper for kUnwokenGrace.
constexpr auto kTickingWindow = std::chrono::milliseconds(100);
constexpr auto kTick = std::chrono::milliseconds(5);
constexpr auto kUnwokenGrace = std::chrono::microseconds(200);

namespace {
// True while the calling thread drives the loop as a waiter that helps (WaitHelper).
thread_local bool t_helping = false;
// Set once the calling thread has taken the loop up to wait for its own request.
thread_local bool t_helpsWithItsRequests = false;
} // namespace

// False once the loop has ended: the command is dropped.
bool NetworkThread::Private::post(std::function<void()> command)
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

void NetworkThread::Private::wake()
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
void NetworkThread::Private::acknowledgeWake()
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
void NetworkThread::Private::threadMain(bool running)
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
void NetworkThread::Private::standBy(std::unique_lock<std::mutex> &lock)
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
bool NetworkThread::Private::runDeferred()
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
void NetworkThread::Private::run(const std::function<bool()> *until)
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
void NetworkThread::Private::helpWhileWaiting(const std::function<bool()> &done)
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
void NetworkThread::Private::endHelping()
{
    if (std::exchange(t_helping, false))
        helperDriving.store(false);
}

// The waiter that helped has what it waited for: the loop goes to a thread that stands by
// when there is work for it.
void NetworkThread::Private::stopHelping()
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
void NetworkThread::Private::waitMayBeOver()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (helperDriving.load() && t_drivingLoop != this)
        wake();
}

} // namespace platform::netdetail
