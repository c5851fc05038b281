#include "platform/dispatch/Semaphore.h"

#include <QSemaphore>

#include <cmath>
#include <limits>

namespace platform {

struct Semaphore::Private {
    explicit Private(int value)
        : semaphore(value)
    {
    }
    QSemaphore semaphore;
};

Semaphore::Semaphore(int value)
    : d(std::make_unique<Private>(value < 0 ? 0 : value))
{
}

Semaphore::~Semaphore() = default;

void Semaphore::signal()
{
    d->semaphore.release();
}

void Semaphore::wait()
{
    d->semaphore.acquire();
}

bool Semaphore::wait(double seconds)
{
    // A negative timeout would make QSemaphore wait for ever; treat it as "do not wait".
    const double ms = seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
    const int timeout = ms < std::numeric_limits<int>::max() ? static_cast<int>(ms)
                                                             : std::numeric_limits<int>::max();
    return d->semaphore.tryAcquire(1, timeout);
}

} // namespace platform
