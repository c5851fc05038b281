// A program that posts to the global queues after its application object has gone and again in
// its exit handlers, as a program's last completions may. Prints what happened to each post.
#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

void postFromTheExitHandlers()
{
    GlobalQueue::async(QueuePriority::Default, [] { std::printf("ran in the exit handlers\n"); });
    std::printf("posted in the exit handlers\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Registered before the pool exists, so it runs after Qt's own exit handlers for the pool.
    std::atexit(postFromTheExitHandlers);
    {
        QCoreApplication application(argc, argv);
        Semaphore ran;
        GlobalQueue::async(QueuePriority::Default, [&ran] { ran.signal(); });
        if (!ran.wait(30.0))
            return 3;
    }
    GlobalQueue::async(QueuePriority::Default, [] { std::printf("ran after the application\n"); });
    std::printf("posted after the application\n");
    std::fflush(stdout);
    return 0;
}
