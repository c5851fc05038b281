#pragma once

#include "platform/keychain/SecretStore.h"

#include <QStringList>

namespace platform {

// The platform keychain (Secret Service through QtKeychain). Items live under one service name;
// every item is written as bytes, so a key never changes its data type.
//
// QtKeychain's jobs are asynchronous and need an event loop, so all of them run on one keychain
// thread of the process; the calls here post a job there and wait for its end. They may therefore be
// made from any thread, the main thread included, and are serialised with one another. A call fails
// (as a keychain that does not answer) once the application object has begun to go, and a call
// still waiting then fails at once: the keychain's jobs cannot end without the application object.
//
// The Secret Service offers no listing through QtKeychain, so clear() deletes the keys the owner
// names at construction plus every key written through any store of the same service in this process.
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore(QString service, QStringList knownKeys);

    bool setData(const QByteArray &data, const QString &key) override;
    std::optional<QByteArray> data(const QString &key) override;
    bool remove(const QString &key) override;
    bool clear() override;

    // Makes the keychain ready for a read of `key` that is coming: the process's first job connects
    // to the keychain daemon, which takes a while. This starts a read of `key` on the keychain
    // thread and returns at once; its answer is dropped, so nothing is kept in memory. Made early
    // in a start, while the caller does other work, it takes that wait off the first real read.
    void prepare(const QString &key);

    const QString &service() const { return m_service; }

private:
    QString m_service;
    QStringList m_knownKeys;
};

} // namespace platform
