/*
 * Runs the sandbox back end as a child process and steers it over HTTPS. The constructor starts
 * the child and reads its port from the first line it prints; each later call builds its address
 * from that port. The request log and the holding of answers are reached through control paths
 * under /__sandbox, checked against the CA file in the folder the environment names. Sandboxes
 * that gave a port stand in one list for the process until their destructors take them out.
 */
#include "SandboxProcess.h"

#include "HttpsFetch.h"

#include <QJsonDocument>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {
bool controlHold(const QString &baseUrl, const QString &path, const char *method, const QString &extra = {})
{
    // The path is encoded whole, so a "?" or "&" in it cannot end the parameter: "/net/slow" goes
    // as "%2Fnet%2Fslow". `extra` is appended as it stands and must bring its own "&". Any status
    // but 204 counts as a refusal.
    return httpsFetch(baseUrl + QStringLiteral("/__sandbox/hold?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)) + extra,
                      SandboxProcess::caFile(), method, QList<QByteArray>{QByteArrayLiteral("Content-Length: 0")})
               .status
        == 204;
}
} // namespace

void SandboxProcess::endWithThisProcess(QProcess &process)
{
    // Read before the fork: in the child, getppid() gives another number once this process has
    // died.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test process may have died before the signal was armed.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

namespace {
// Kept for the process: a sandbox of a function-local static goes among the static destructors.
std::vector<const SandboxProcess *> &runningSandboxes()
{
    static auto *const sandboxes = new std::vector<const SandboxProcess *>;
    return *sandboxes;
}
} // namespace

std::vector<const SandboxProcess *> SandboxProcess::running()
{
    return runningSandboxes();
}

QString SandboxProcess::caDir()
{
    return qEnvironmentVariable("SVK_SANDBOX_CA_DIR");
}

QString SandboxProcess::caFile()
{
    return caDir() + QStringLiteral("/ca.crt");
}

SandboxProcess::SandboxProcess(const QString &certificateName, const QStringList &extraArguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    endWithThisProcess(m_process);
    m_process.start(qEnvironmentVariable("SVK_SANDBOX"),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert-dir"), caDir(),
                                QStringLiteral("--cert-name"), certificateName}
                        + extraArguments);
    if (!m_process.waitForStarted(10000))
        return;
    // Output can come in pieces, so this waits for a whole line; a child that exits early ends the
    // loop too.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(10000);
    // "43121\n" gives 43121; an empty or non-numeric line gives 0, which isRunning() reports as
    // not running.
    m_port = m_process.readLine().trimmed().toInt();
    if (m_port > 0)
        runningSandboxes().push_back(this);
}

SandboxProcess::~SandboxProcess()
{
    std::erase(runningSandboxes(), this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A child that outlasts the five seconds is killed, and the second wait collects it before
        // QProcess is destroyed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString SandboxProcess::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

QJsonArray SandboxProcess::requests() const
{
    const auto result = httpsFetch(baseUrl() + QStringLiteral("/__sandbox/requests"), caFile());
    // A body that is not a JSON array gives an empty array, just as an empty log does.
    return QJsonDocument::fromJson(result.body).array();
}

QJsonArray SandboxProcess::arrivedRequests() const
{
    const auto result = httpsFetch(baseUrl() + QStringLiteral("/__sandbox/requests?open=1"), caFile());
    return QJsonDocument::fromJson(result.body).array();
}

void SandboxProcess::clearRequests() const
{
    httpsFetch(baseUrl() + QStringLiteral("/__sandbox/requests"), caFile(), "DELETE");
}

bool SandboxProcess::holdAnswers(const QString &path) const
{
    return controlHold(baseUrl(), path, "PUT");
}

bool SandboxProcess::letAnswersGo(const QString &path) const
{
    return controlHold(baseUrl(), path, "DELETE");
}

bool SandboxProcess::letOneAnswerGo(const QString &path) const
{
    return letOneAnswerGo(baseUrl(), path);
}

bool SandboxProcess::letOneAnswerGo(const QString &baseUrl, const QString &path)
{
    return controlHold(baseUrl, path, "DELETE", QStringLiteral("&one=1"));
}

} // namespace testsupport
