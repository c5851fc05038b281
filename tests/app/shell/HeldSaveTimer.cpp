// Loaded into the app by a test (LD_PRELOAD), it holds the response cache's save timer: every wait
// of the app's on a condition variable that would end by the steady clock 2 s or more from its
// start ends only when the waiter is woken. The timer waits 10 s between its saves and is woken
// only as the cache goes, so it never saves: what the cache has on disk is what the app saved as it
// stored each answer. The app's shorter waits (the keychain's looks, the bridge's polls) run as
// they are; a longer one that is woken (a keychain job's end) too.
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

namespace {

using ClockWait = int (*)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *);

constexpr time_t kHeldFrom = 2; // s

__attribute__((constructor)) void leaveHelpersAlone()
{
    // The app's web engine starts helper processes, which are not to load this library.
    ::unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" int pthread_cond_clockwait(pthread_cond_t *cond, pthread_mutex_t *mutex, clockid_t clock, const struct timespec *until)
{
    static const auto next = reinterpret_cast<ClockWait>(::dlsym(RTLD_NEXT, "pthread_cond_clockwait"));
    struct timespec now = {};
    if (clock == CLOCK_MONOTONIC && ::clock_gettime(CLOCK_MONOTONIC, &now) == 0 && until->tv_sec - now.tv_sec >= kHeldFrom)
        return ::pthread_cond_wait(cond, mutex);
    return next(cond, mutex, clock, until);
}
