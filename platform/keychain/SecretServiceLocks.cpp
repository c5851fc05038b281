/*
 * Asks the Secret Service over the session bus whether an item may still be there, in up to three
 * chained calls: a search by attributes, then the path behind the "default" alias, then that
 * collection's Locked property. Each reply either settles the answer or sends the next call, so
 * nothing blocks and the calling thread needs a running event loop. False means that no item was
 * found and nothing locked stands in the way. A failed or malformed reply gives true, because
 * absence was not shown; only a service missing from the bus gives false.
 */
#include "platform/keychain/SecretServiceLocks.h"

#include "platform/keychain/KeychainThread.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>

#include <chrono>

namespace platform {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");

using Answer = std::function<void(bool)>;
using Reply = std::function<void(const QDBusMessage &)>;

// Sends `message` and hands its reply (or error) to `next` on the calling thread.
void send(const QDBusMessage &message, Reply next)
{
    // Each call gets the full 15000 ms for itself, so a chain of three can last longer than one
    // caller's wait.
    const int timeout = int(std::chrono::milliseconds(KeychainThread::kJobTimeout).count());
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, timeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [next = std::move(next)](QDBusPendingCallWatcher *finished) {
                         // Deleted later, not here: the watcher is still emitting its signal, and
                         // its reply is read on the next line.
                         finished->deleteLater();
                         next(finished->reply());
                     });
}

// Checked before any argument is read by position: `arguments` is the count the caller is about to
// use.
bool failed(const QDBusMessage &reply, int arguments)
{
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < arguments;
}

// The last step: whether the collection at `path` is locked.
void askLocked(const QString &path, Answer answer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSecrets, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kCollectionInterface << QStringLiteral("Locked");
    send(get, [answer = std::move(answer)](const QDBusMessage &reply) {
        if (failed(reply, 1)) {
            answer(true);
            return;
        }
        // Get returns its value wrapped in a D-Bus variant, which has to be unwrapped before the
        // bool can be read.
        const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
        // A value that is no bool counts as locked.
        answer(!locked.canConvert<bool>() || locked.toBool());
    });
}

// Where new items go: the collection of the alias "default"; none ("/") is no locked one.
void askDefaultCollection(Answer answer)
{
    QDBusMessage read = QDBusMessage::createMethodCall(kSecrets, kServicePath, kServiceInterface, QStringLiteral("ReadAlias"));
    read << QStringLiteral("default");
    send(read, [answer = std::move(answer)](const QDBusMessage &reply) {
        if (failed(reply, 1)) {
            answer(true);
            return;
        }
        const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        // D-Bus has no empty object path, so "/" stands for no collection.
        if (path.isEmpty() || path == QLatin1String("/"))
            answer(false);
        else
            askLocked(path, answer);
    });
}

} // namespace

void SecretServiceLocks::mayHoldItem(const QString &service, const QString &key, std::function<void(bool)> answer)
{
    // The map type must be registered before it is marshalled into the message; the static does
    // this once for the process.
    [[maybe_unused]] static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    // The keychain library's items carry these two attributes (and the kind of their data).
    QMap<QString, QString> attributes;
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("server"), service);
    QDBusMessage search = QDBusMessage::createMethodCall(kSecrets, kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    send(search, [answer = std::move(answer)](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage
            && (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))) {
            answer(false);
            return;
        }
        // A call that timed out ends here too, with true. Two arguments are needed: the unlocked
        // and the locked paths.
        if (failed(reply, 2)) {
            answer(true);
            return;
        }
        // Found at all, unlocked (written since) or locked: the item is there.
        const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
        const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
        if (!unlocked.isEmpty() || !locked.isEmpty())
            answer(true);
        else
            askDefaultCollection(answer);
    });
}

} // namespace platform
