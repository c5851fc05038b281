#pragma once

#include <memory>

namespace platform {

// Base of the delegate and data-source interfaces that views hold without owning (the platform's
// weak delegates). A view keeps a WeakTarget::Ref; once the target is destroyed the reference
// reads as empty, so a view never calls a delegate that has gone. Main thread only.
class WeakTarget {
public:
    template <class T>
    class Ref {
    public:
        Ref() = default;
        Ref(T *target) // NOLINT: a plain pointer converts, as a weak property accepts an object
            : m_target(target)
        {
            if (target)
                m_alive = static_cast<const WeakTarget *>(target)->m_alive;
        }
        T *get() const { return m_alive.expired() ? nullptr : m_target; }
        T *operator->() const { return get(); }
        explicit operator bool() const { return get() != nullptr; }

    private:
        T *m_target = nullptr;
        std::weak_ptr<const char> m_alive;
    };

protected:
    WeakTarget() = default;
    // A copy is another object: it gets its own lifetime.
    WeakTarget(const WeakTarget &) {}
    WeakTarget &operator=(const WeakTarget &) { return *this; }
    ~WeakTarget() = default;

private:
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};

} // namespace platform
