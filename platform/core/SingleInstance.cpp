#include "platform/core/SingleInstance.h"

#include "platform/core/PrivateFiles.h"
#include "platform/core/TerminationSignals.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// How long a later start waits for the copy that runs to take its arguments: that copy answers
// from its event loop, which a start under load reaches only after some seconds.
constexpr int kAnswerWaitMs = 30000;
// Between two tries while the copy that holds the lock has no socket to answer on yet (it took
// the lock an instant ago, or it is ending).
constexpr auto kRetryPause = std::chrono::milliseconds(50);
// A start's message: its length (4 bytes, big-endian), then its arguments as a QDataStream.
constexpr quint32 kMessageLimit = 1u << 20;
constexpr char kTaken = 'k';

void warn(const QString &text)
{
    qWarning("single instance: %s; this copy runs as if it were alone", qPrintable(text));
}

// The folder of the session's own, and what the names in it end with.
struct Place {
    QString folder;
    QString suffix;
};

std::optional<Place> sessionPlace(const QString &name, QString *error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0)
        return Place{QFile::decodeName(runtime), QString()};
    // Without a runtime folder of the user's own: a private folder in the temporary folder, and the
    // session bus, when there is one, names the session.
    Place place{QDir::tempPath() + QStringLiteral("/%1-%2").arg(name.toLower()).arg(::geteuid()), QString()};
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus.isEmpty())
        place.suffix = QLatin1Char('-')
            + QString::fromLatin1(QCryptographicHash::hash(bus, QCryptographicHash::Sha256).toHex().left(16));
    if (!makePrivateFolder(place.folder, error))
        return std::nullopt;
    return place;
}

bool unixAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray encoded = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

QByteArray encode(const QStringList &arguments)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

// The arguments of a whole message; none while it is incomplete, and `broken` when it can never be
// whole.
std::optional<QStringList> decode(const QByteArray &buffer, bool *broken)
{
    *broken = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMessageLimit || buffer.size() > 4 + qsizetype(length)) {
        *broken = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    QDataStream in(buffer.sliced(4));
    in.setVersion(QDataStream::Qt_6_0);
    QStringList arguments;
    in >> arguments;
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *broken = true;
        return std::nullopt;
    }
    return arguments;
}

// Until `fd` is ready for `events`; false at the deadline, at an error or at a termination signal.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR || terminationSignalled())
            return false;
    }
}

// Hands `message` to the copy that listens on `socketPath` and waits for its answer.
bool handTo(const QString &socketPath, const QByteArray &message, const QDeadlineTimer &deadline)
{
    sockaddr_un address;
    if (!unixAddress(socketPath, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    // Refused or missing (nothing listens yet, or any more), or a full backlog: tried again later.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t written = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (written < 0 && (errno == EAGAIN || errno == EINTR) && waitFor(fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    for (;;) {
        char answer = 0;
        const ssize_t read = ::recv(fd, &answer, 1, 0);
        if (read == 1)
            return answer == kTaken;
        if (read < 0 && (errno == EAGAIN || errno == EINTR) && waitFor(fd, POLLIN, deadline))
            continue;
        return false;
    }
}

bool fromThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

using Receiver = std::shared_ptr<const std::function<void(const QStringList &)>>;

// Reads one later start's message from `client`, answers it and hands its arguments on.
void readStart(int client, QObject *context, const Receiver &received)
{
    auto *notifier = new QSocketNotifier(client, QSocketNotifier::Read, context);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, client, buffer, received] {
        const auto finish = [notifier, client] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(client);
        };
        char chunk[4096];
        for (;;) {
            const ssize_t read = ::read(client, chunk, sizeof chunk);
            if (read > 0) {
                buffer->append(chunk, read);
                if (buffer->size() > 4 + qsizetype(kMessageLimit))
                    return finish();
            } else if (read < 0 && errno == EINTR) {
                continue;
            } else if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                return finish(); // gone before its message was whole
            }
        }
        bool broken = false;
        const std::optional<QStringList> arguments = decode(*buffer, &broken);
        if (!arguments) {
            if (broken)
                finish();
            return;
        }
        // Taken only when the start can still hear it: one that stopped waiting has said the
        // arguments went nowhere.
        const bool told = ::send(client, &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
        finish();
        if (told)
            (*received)(*arguments);
    });
}

} // namespace

SingleInstance::SingleInstance(const QString &name)
    : m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    delete m_notifier;
    if (m_listening >= 0) {
        // Removed while the lock is still held: a start that takes the lock next makes its own.
        ::unlink(QFile::encodeName(m_socketPath).constData());
        ::close(m_listening);
    }
    // The lock's file stays open (it is closed on exec): the kernel lets the lock go when the
    // process ends, not before its exit handlers have run.
}

SingleInstance::Claim SingleInstance::claim(const std::optional<QStringList> &handOver)
{
    QString error;
    const std::optional<Place> place = sessionPlace(m_name, &error);
    if (!place) {
        warn(error);
        return Claim::Alone;
    }
    const QString base = place->folder + QLatin1Char('/') + m_name + place->suffix;
    m_socketPath = base + QStringLiteral(".socket");
    sockaddr_un address;
    if (!unixAddress(m_socketPath, &address)) {
        warn(QStringLiteral("the name %1 is too long for a socket").arg(m_socketPath));
        return Claim::Alone;
    }
    const QString lockPath = base + QStringLiteral(".lock");
    m_lock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) {
        warn(QStringLiteral("cannot open %1 (%2)").arg(lockPath, QString::fromLocal8Bit(strerror(errno))));
        return Claim::Alone;
    }
    const QByteArray message = handOver ? encode(*handOver) : QByteArray();
    const QDeadlineTimer deadline(kAnswerWaitMs);
    for (;;) {
        if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
            if (!listenOnSocket())
                qWarning("single instance: cannot listen on %s (%s); later starts are not answered",
                         qPrintable(m_socketPath), strerror(errno));
            return Claim::First;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            warn(QStringLiteral("cannot lock %1 (%2)").arg(lockPath, QString::fromLocal8Bit(strerror(errno))));
            return notFirst(Claim::Alone);
        }
        if (!handOver)
            return notFirst(Claim::Running);
        if (handTo(m_socketPath, message, deadline))
            return notFirst(Claim::HandedOver);
        if (deadline.hasExpired() || terminationSignalled())
            return notFirst(Claim::NoAnswer);
        std::this_thread::sleep_for(kRetryPause);
    }
}

SingleInstance::Claim SingleInstance::notFirst(Claim claim)
{
    ::close(m_lock);
    m_lock = -1;
    return claim;
}

bool SingleInstance::listenOnSocket()
{
    sockaddr_un address;
    if (!unixAddress(m_socketPath, &address))
        return false;
    // A socket left by a copy that was killed: nothing listens on it while this process holds the lock.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return false;
    }
    m_listening = fd;
    return true;
}

void SingleInstance::listen(std::function<void(const QStringList &)> received)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (m_listening < 0 || !application)
        return;
    const Receiver receiver = std::make_shared<const std::function<void(const QStringList &)>>(std::move(received));
    delete m_notifier;
    m_notifier = new QSocketNotifier(m_listening, QSocketNotifier::Read, application);
    QObject::connect(m_notifier, &QSocketNotifier::activated, application, [listening = m_listening, application, receiver] {
        for (;;) {
            const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fromThisUser(client))
                readStart(client, application, receiver);
            else
                ::close(client);
        }
    });
}

} // namespace platform
