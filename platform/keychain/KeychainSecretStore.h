#pragma once

#include "platform/keychain/SecretStore.h"

#include <QStringList>

#include <functional>

namespace platform {

// The platform keychain (Secret Service through QtKeychain). Items live under one service name;
// every item is written as bytes, so a key never changes its data type.
//
// QtKeychain's jobs are asynchronous and need an event loop, so all of them run on one keychain
// thread of the process; the calls here post a job there and wait for its end. They may therefore be
// made from any thread, the main thread included, and are serialised with one another. A caller
// stops waiting after 15 s without an answer: a read then yields none (Unreadable), a write or
// removal is Unknown. From then on the keychain is taken as not answering, and no caller waits for
// it again until it has: every call is refused at once (a read yields none, Unreadable, a write or
// removal is Failed, prepare() starts nothing), while the job left unanswered, and after it a read
// of the same item in the background, finds out when it answers again (KeychainThread).
//
// Once a termination signal has come, a caller waits at most a short grace (KeychainThread), so the
// app's end still gets the work of a keychain that answers, and does not wait long for one that
// does not.
//
// A read that the keychain answers with any error but a missing item is Unreadable too: a locked or
// refusing keyring, or none reached. A missing item is NotFound, and a removal Done, only when the
// Secret Service, asked then, holds no such item and the collection where new items go is open: for
// an item of a locked collection the keychain library answers a read as for one that is not there
// and a removal as done (SecretServiceLocks).
//
// The keychain's jobs cannot end without the application object, so the keychain is open only while
// one lives: before the first is made, and from the moment it begins to go (its post routines, before
// it waits for the global queues' threads), every call is refused at once (a read yields none,
// Unreadable, a write or removal is Failed, prepare() starts nothing) and a call still waiting is
// answered at once: a read with none, Unreadable, a write or removal with Unknown, since the job may
// yet reach the keychain. The keychain stays closed for the rest of the process: a second
// application object made later finds it closed.
//
// The Secret Service offers no listing through QtKeychain, so clear() deletes the keys the owner
// names at construction plus every key written through any store of the same service in this process.
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore(QString service, QStringList knownKeys);

    Outcome setData(const QByteArray &data, const QString &key) override;
    std::optional<QByteArray> data(const QString &key, ReadError *error = nullptr) override;
    Outcome remove(const QString &key) override;
    Outcome clear() override;

    // Makes the keychain ready for a read of `key` that is coming: the process's first job connects
    // to the keychain daemon, which takes a while. This starts a read of `key` on the keychain
    // thread and returns at once; its answer is dropped, so nothing is kept in memory. Made early
    // in a start, while the caller does other work, it takes that wait off the first real read.
    // False when the keychain is closed (see above): nothing was started.
    bool prepare(const QString &key);

    // `heard` runs (on the keychain's thread) each time the keychain can reach the keyring again
    // after it could not: a keyring that did not answer answers again (the keychain was silent), or
    // the Secret Service comes on the session bus again (its daemon started again under the process).
    // What the keychain could not keep or carry out meanwhile may be made then. It must not wait for
    // the keychain.
    static void whenAnsweringAgain(std::function<void()> heard);

    // Whether the app's end has begun (a termination signal, or the application's quit): the
    // keychain still answers within a grace, and closes as the application object goes.
    static bool endHasBegun();

    // `hook` runs on the caller's thread after each write or removal of an item that the keychain
    // has carried out (a clear() makes one a key), before the call returns: a test's program ends
    // itself there, to see what each instant leaves. None: nothing runs.
    static void setAfterChangeForTesting(std::function<void()> hook);

    const QString &service() const { return m_service; }

private:
    QString m_service;
    QStringList m_knownKeys;
};

} // namespace platform
