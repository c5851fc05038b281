#pragma once

#include <memory>

namespace platform {

// A counting semaphore: wait() blocks until a signal() is available.
class Semaphore {
public:
    explicit Semaphore(int value = 0);
    ~Semaphore();
    Semaphore(const Semaphore &) = delete;
    Semaphore &operator=(const Semaphore &) = delete;

    void signal();
    void wait();
    // False when `seconds` passed without a signal.
    bool wait(double seconds);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
