#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// The main queue: work posted here runs on the Qt GUI thread, in order, from the event loop.
// Usable from any thread; work posted while no application object exists is dropped with a warning.
//
// Work that touches an object which can die before the work runs names that object as its
// context: a QObject that lives on the main thread, or a weak pointer to an owner that is not a
// QObject. Work whose context is gone when its turn comes is dropped, never run; a null context
// counts as gone. All overloads feed the one queue, so work runs in posting order whatever its
// context.
//
// From another thread, name a QObject context by a QPointer taken on the main thread (when the
// request was made, say): it is copied there and read only on the main thread, so the context may
// be deleted at any moment. A plain pointer is read at the call, so from another thread it is
// only for a context that cannot be deleted meanwhile.
class MainQueue {
public:
    static void async(std::function<void()> work);
    static void async(const QObject *context, std::function<void()> work);
    template <typename T>
    static void async(QPointer<T> context, std::function<void()> work)
    {
        async(whileAlive(std::move(context), std::move(work)));
    }
    // `work` is called with the owner (Owner &) or with nothing; the owner is held for the call.
    template <typename Owner, typename Work>
    static void async(std::weak_ptr<Owner> owner, Work work)
    {
        async(whileAlive(std::move(owner), std::move(work)));
    }

    // Runs `work` on the main queue after `seconds` (0 or less: on the next turn of the loop).
    static void after(double seconds, std::function<void()> work);
    static void after(double seconds, const QObject *context, std::function<void()> work);
    template <typename T>
    static void after(double seconds, QPointer<T> context, std::function<void()> work)
    {
        if (isCurrent()) {
            after(seconds, context.data(), std::move(work));
            return;
        }
        if (!(seconds > 0)) {
            async(std::move(context), std::move(work));
            return;
        }
        // The timer is started on the main thread against the context, whose death then cancels it.
        async(context, [seconds, context, work = std::move(work)]() mutable {
            after(seconds, context.data(), std::move(work));
        });
    }
    template <typename Owner, typename Work>
    static void after(double seconds, std::weak_ptr<Owner> owner, Work work)
    {
        after(seconds, whileAlive(std::move(owner), std::move(work)));
    }

    // True on the thread that runs the main queue (the thread that made the QCoreApplication).
    static bool isCurrent();

private:
    template <typename T>
    static std::function<void()> whileAlive(QPointer<T> context, std::function<void()> work)
    {
        return [context = std::move(context), work = std::move(work)] {
            if (context)
                work();
        };
    }
    // Checked on the main thread when the work's turn comes, so the owner's last reference may
    // go on any thread.
    template <typename Owner, typename Work>
    static std::function<void()> whileAlive(std::weak_ptr<Owner> owner, Work work)
    {
        return [owner = std::move(owner), work = std::move(work)]() mutable {
            const std::shared_ptr<Owner> alive = owner.lock();
            if (!alive)
                return;
            if constexpr (std::is_invocable_v<Work &, Owner &>)
                work(*alive);
            else
                work();
        };
    }
};

// Free-function spelling used by timing code: `after(0.5, fn)`, `after(0.5, context, fn)`.
inline void after(double seconds, std::function<void()> work)
{
    MainQueue::after(seconds, std::move(work));
}
inline void after(double seconds, const QObject *context, std::function<void()> work)
{
    MainQueue::after(seconds, context, std::move(work));
}
template <typename T>
void after(double seconds, QPointer<T> context, std::function<void()> work)
{
    MainQueue::after(seconds, std::move(context), std::move(work));
}

enum class QueuePriority { UserInteractive, UserInitiated, Default, Utility, Background };

// Global concurrent queues on the process's thread pool. The pool ends with the application object
// (or, without one, in the exit handlers): work posted after that is dropped, never run, and the
// call returns at once. By then nothing is left to take the work's outcome, and run in place it
// would run on a thread that never expected it, with the poster's locks held and singletons that
// may have gone; what must run before the end (the network's last completions) runs before it,
// from the application's own shutdown.
class GlobalQueue {
public:
    static void async(QueuePriority priority, std::function<void()> work);
};

} // namespace platform
