// A program with the app's own exit() whose standard output another thread holds: that thread takes
// the stream's lock and writes into a pipe that nobody reads, so it blocks there once the pipe is
// full, holding the lock. The main thread then calls exit(3), which must end the process with that
// status rather than wait for the stream.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

int main()
{
    int unread[2];
    if (::pipe(unread) != 0 || ::dup2(unread[1], STDOUT_FILENO) < 0)
        return 2;
    std::mutex mutex;
    std::condition_variable held;
    bool holding = false;
    std::thread([&] {
        ::flockfile(stdout);
        {
            std::lock_guard lock(mutex);
            holding = true;
        }
        held.notify_all();
        const std::string line(1 << 20, 'x');
        ::fwrite_unlocked(line.data(), 1, line.size(), stdout);
        ::fflush_unlocked(stdout);
        ::funlockfile(stdout);
    }).detach();
    {
        std::unique_lock lock(mutex);
        held.wait(lock, [&] { return holding; });
    }
    std::exit(3);
}
