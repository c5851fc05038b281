/*
 * Holds the process-wide host delegate and answers questions through it. Each query takes its own
 * shared_ptr under the mutex and calls the delegate after the lock is released, so the host may
 * call back into these functions without deadlock, and the delegate lives through the call even if
 * it is replaced meanwhile. Without a delegate the queries fall back to demo mode, no URL, empty
 * headers or no mark.
 */
#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <mutex>

namespace ck {

namespace {
std::mutex &delegateMutex()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<ClaimKitFrameworkDelegate> &storedDelegate()
{
    static std::shared_ptr<ClaimKitFrameworkDelegate> delegate;
    return delegate;
}
} // namespace

std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate()
{
    std::lock_guard lock(delegateMutex());
    return storedDelegate();
}

void setFrameworkDelegate(std::shared_ptr<ClaimKitFrameworkDelegate> delegate)
{
    std::lock_guard lock(delegateMutex());
    storedDelegate() = std::move(delegate);
}

bool isDemoMode()
{
    const auto delegate = frameworkDelegate();
    return !delegate || delegate->isDemo();
}

std::optional<QUrl> delegateBaseURL()
{
    const auto delegate = frameworkDelegate();
    if (!delegate)
        return std::nullopt;
    const QUrl url = delegate->networkingBaseURL();
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

HTTPHeaders delegateAuthenticationHeaders()
{
    const auto delegate = frameworkDelegate();
    return delegate ? delegate->networkingAuthenticationHTTPHeaders() : HTTPHeaders();
}

std::optional<SessionMark> delegateSessionMark()
{
    const auto delegate = frameworkDelegate();
    // A mark of 0 is still a mark; only a missing delegate gives nullopt.
    return delegate ? std::optional<SessionMark>(delegate->sessionMark()) : std::nullopt;
}

bool isPresentSession(const std::optional<SessionMark> &mark)
{
    if (!mark)
        return true;
    // A host that has gone has no present session: what was asked under its mark is not kept.
    const auto delegate = frameworkDelegate();
    return delegate && delegate->isPresentSession(*mark);
}

bool keepWithinSession(const std::optional<SessionMark> &mark, const std::function<void()> &keep)
{
    if (!isPresentSession(mark))
        return false;
    keep();
    return isPresentSession(mark);
}

} // namespace ck
