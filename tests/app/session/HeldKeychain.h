#pragma once

#include <platform/keychain/KeychainThread.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace sessiontest {

// Holds the keychain's answers from its making until release() (or its end, should the test stop
// first): its one thread waits, so the jobs asked for meanwhile wait behind it, as behind a keyring
// that does not answer. It never lets go by itself: however long what the test does meanwhile
// takes, the order it makes holds.
class HeldKeychain {
public:
    HeldKeychain()
    {
        const std::shared_ptr<Gate> gate = m_gate;
        const bool started = platform::KeychainThread::instance().start([gate]() {
            std::unique_lock lock(gate->mutex);
            gate->holding = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->released; });
            gate->holding = false;
            return readOfTheHoldsItem();
        });
        // The keychain thread takes the hold once it is free.
        std::unique_lock lock(m_gate->mutex);
        m_gate->changed.wait_for(lock, platform::KeychainThread::kJobTimeout, [&] { return m_gate->holding || !started; });
    }
    ~HeldKeychain() { release(); }
    HeldKeychain(const HeldKeychain &) = delete;
    HeldKeychain &operator=(const HeldKeychain &) = delete;

    // Whether the keychain thread waits here still (a job asked for now would not be answered).
    bool holding() const
    {
        std::lock_guard lock(m_gate->mutex);
        return m_gate->holding;
    }
    // Whether a caller has stopped waiting for the keychain (the keychain is silent then, and refuses
    // every call at once): something waited for it while it was held. Asks with a job of its own,
    // which waits behind the hold and is answered once it goes.
    bool aCallerGaveUp() const { return !platform::KeychainThread::instance().start(&readOfTheHoldsItem); }
    void release()
    {
        {
            std::lock_guard lock(m_gate->mutex);
            m_gate->released = true;
        }
        m_gate->changed.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false; // the keychain thread waits in the hold
        bool released = false;
    };
    // A read of an item that nobody writes: the job the hold's own calls make.
    static QKeychain::Job *readOfTheHoldsItem()
    {
        auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("svk-held-keychain"));
        job->setKey(QStringLiteral("held"));
        return job;
    }

    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

} // namespace sessiontest
