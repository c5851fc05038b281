// A program whose application object goes while a global queue's thread reads the keychain: the
// application's end waits for that thread, and the read, which can no longer be answered, fails.
#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char *argv[])
{
    std::atomic_bool read{false};
    platform::KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
    {
        QCoreApplication application(argc, argv);
        // Connected to the keychain daemon, as the app is once it has launched.
        store.setData("ok", QStringLiteral("token"));
        if (store.data(QStringLiteral("token")) != QByteArray("ok")) {
            std::printf("the keychain does not answer\n");
            return 3;
        }
        QThreadPool::globalInstance()->start([&store, &read] {
            // The application object has begun to go (and waits for this thread).
            while (QCoreApplication::instance())
                std::this_thread::yield();
            const bool answered = store.data(QStringLiteral("token")).has_value();
            std::printf("read at the application's end: %s\n", answered ? "answered" : "failed");
            std::fflush(stdout);
            read = true;
        });
    }
    return read ? 0 : 4;
}
