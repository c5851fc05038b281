/*
 * Shares one process-wide helper pointer between threads, null until install() and never deleted
 * here.
 */
#include "platform/dispatch/WaitHelper.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<WaitHelper *> g_helper{nullptr};
} // namespace

WaitHelper::~WaitHelper() = default;

void WaitHelper::install(WaitHelper *helper)
{
    // This store also releases, so a thread that loads the pointer sees the helper's construction.
    g_helper.store(helper);
}

WaitHelper *WaitHelper::installed()
{
    return g_helper.load(std::memory_order_acquire);
}

} // namespace platform
