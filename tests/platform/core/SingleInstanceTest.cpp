// One copy of a program per user (or per session bus, without a runtime folder). Each
// SingleInstance here is a start of its own: the lock is held by an open file, not by a process, so
// starts in one test process see each other as starts in two processes do. A first start holds its
// lock until its process ends, so each test takes a folder of its own for each first start, and
// the end of a first copy is a child process's.
#include <platform/core/SingleInstance.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::SingleInstance;
using Claim = platform::SingleInstance::Claim;

namespace {

// Sets an environment variable (or removes it, with none) for the scope, and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_was); }

private:
    void set(const std::optional<QByteArray> &value) const
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    std::optional<QByteArray> m_was;
};

// A later start, on a thread of its own: it waits for the first's answer, which comes from the
// event loop of this (the first's) thread.
Claim laterStart(const QString &name, const QStringList &arguments, std::optional<QStringList> *received)
{
    std::atomic<int> claim{-1};
    std::thread later([&] { claim = int(SingleInstance(name).claim(arguments)); });
    [[maybe_unused]] const bool settled = QTest::qWaitFor([&] { return claim.load() != -1 && received->has_value(); }, 40000);
    later.join();
    return Claim(claim.load());
}

} // namespace

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheFirstAndEnds)
{
    struct Case {
        const char *name;
        bool leftByAKilledCopy;
    };
    for (const Case c : {Case{"a new session", false}, Case{"a killed copy's socket and lock left", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir runtime;
        const ScopedVariable folder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (c.leftByAKilledCopy) {
            // A socket whose listener has gone, as a killed copy leaves it, and its lock file.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("Prog.socket")));
            qstrcpy(address.sun_path, path.constData());
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(socket, 1), 0);
            ::close(socket);
            QFile lock(runtime.filePath(QStringLiteral("Prog.lock")));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        SingleInstance first(QStringLiteral("Prog"));
        ASSERT_EQ(first.claim(QStringList{}), Claim::First);
        std::optional<QStringList> received;
        first.listen([&received](const QStringList &arguments) { received = arguments; });
        const QStringList arguments{QStringLiteral("solvarkin://reisekort/12345"), QStringLiteral("æ ø\nå"), QString()};
        EXPECT_EQ(laterStart(QStringLiteral("Prog"), arguments, &received), Claim::HandedOver);
        EXPECT_EQ(received, arguments);
        // Only a start that hands something over waits: one that hands nothing finds the first.
        EXPECT_EQ(SingleInstance(QStringLiteral("Prog")).claim(std::nullopt), Claim::Running);
    }
}

// Starts that race: one becomes the first, whatever their order.
TEST(SingleInstance, OfStartsThatRaceOneIsTheFirst)
{
    QTemporaryDir runtime;
    const ScopedVariable folder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    constexpr int kStarts = 8;
    std::vector<std::unique_ptr<SingleInstance>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(std::make_unique<SingleInstance>(QStringLiteral("Prog")));
    std::vector<Claim> claims(kStarts);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStarts; ++i)
        threads.emplace_back([&, i] { claims[size_t(i)] = starts[size_t(i)]->claim(std::nullopt); });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(std::count(claims.cbegin(), claims.cend(), Claim::First), 1);
    EXPECT_EQ(std::count(claims.cbegin(), claims.cend(), Claim::Running), kStarts - 1);
}

// The first copy's lock goes with its process, not before: while its exit handlers still run
// (after its SingleInstance has gone as main returned), a later start does not become the first.
TEST(SingleInstance, NoLaterStartIsTheFirstBeforeTheFirstsProcessHasEnded)
{
    QTemporaryDir runtime;
    const ScopedVariable folder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(SINGLE_INSTANCE_CHILD), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("exiting\n") && first.waitForReadyRead(30000))
        said += first.readAllStandardOutput();
    ASSERT_EQ(said, "first\nexiting\n");
    EXPECT_EQ(SingleInstance(QStringLiteral("Prog")).claim(std::nullopt), Claim::Running);
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(SingleInstance(QStringLiteral("Prog")).claim(std::nullopt), Claim::First);
}

// Whose copy it is: the runtime folder's (the user's), or without one the session bus's.
TEST(SingleInstance, EachSessionHasItsOwnCopy)
{
    enum class Runtime { A, B, None };
    struct Session {
        Runtime runtime;
        std::optional<QByteArray> bus;
    };
    const QByteArray one = QByteArrayLiteral("unix:path=/bus/one,guid=1");
    const QByteArray two = QByteArrayLiteral("unix:path=/bus/two,guid=2");
    struct Case {
        const char *name;
        Session first;
        Session later;
        Claim claim;
    };
    const Case cases[] = {
        {"the same runtime folder", {Runtime::A, one}, {Runtime::A, one}, Claim::Running},
        {"the same runtime folder, another bus", {Runtime::A, one}, {Runtime::A, two}, Claim::Running},
        {"another runtime folder, the same bus", {Runtime::A, one}, {Runtime::B, one}, Claim::First},
        {"no runtime folder, the same bus", {Runtime::None, one}, {Runtime::None, one}, Claim::Running},
        {"no runtime folder, another bus", {Runtime::None, one}, {Runtime::None, two}, Claim::First},
        {"a runtime folder and none, the same bus", {Runtime::A, one}, {Runtime::None, one}, Claim::First},
        {"neither a runtime folder nor a bus", {Runtime::None, std::nullopt}, {Runtime::None, std::nullopt}, Claim::Running},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Folders of the case's own: the first start keeps its lock for the rest of this process.
        QTemporaryDir temporary;
        const ScopedVariable temporaryFolder("TMPDIR", QFile::encodeName(temporary.path()));
        QTemporaryDir runtimeA;
        QTemporaryDir runtimeB;
        const auto folderOf = [&](Runtime runtime) -> std::optional<QByteArray> {
            if (runtime == Runtime::None)
                return std::nullopt;
            return QFile::encodeName((runtime == Runtime::A ? runtimeA : runtimeB).path());
        };
        std::optional<SingleInstance> first;
        {
            const ScopedVariable runtime("XDG_RUNTIME_DIR", folderOf(c.first.runtime));
            const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", c.first.bus);
            first.emplace(QStringLiteral("Prog"));
            ASSERT_EQ(first->claim(std::nullopt), Claim::First);
        }
        const ScopedVariable runtime("XDG_RUNTIME_DIR", folderOf(c.later.runtime));
        const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", c.later.bus);
        EXPECT_EQ(SingleInstance(QStringLiteral("Prog")).claim(std::nullopt), c.claim);
    }
}
