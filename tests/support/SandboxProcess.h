#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// Starts the sandbox back end on a free port for the life of the object.
class SandboxProcess {
public:
    // certificateName: "server" (signed by the sandbox CA) or "rogue" (self-signed, trusted by nobody).
    // extraArguments go to the sandbox as they stand (such as "--state-file FILE").
    explicit SandboxProcess(const QString &certificateName = QStringLiteral("server"),
                            const QStringList &extraArguments = {});
    ~SandboxProcess();

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    // "https://127.0.0.1:PORT"
    QString baseUrl() const;
    // Makes a sandbox started with `process` end with the test process, however that ends (a
    // failed assertion, a crash, a kill by CTest's time-out): the kernel kills it when the thread
    // that started it ends, so start it from the main thread. Call before start().
    static void endWithThisProcess(QProcess &process);
    // The CA that signed the sandbox's certificate.
    static QString caFile();
    static QString caDir();

    // The request log, oldest first: the requests answered, each complete (body, status) by the
    // time its answer left. clearRequests() empties it.
    QJsonArray requests() const;
    // Also the requests that have arrived and are still being worked on (status 0).
    QJsonArray arrivedRequests() const;
    void clearRequests() const;
    // Requests to `path` (exactly; the query aside) wait, once they are in the request log as
    // arrived, until letAnswersGo(path), so that a test makes the order of its answers. Each is
    // true when the sandbox took the order. The sandbox lets a held request go after a minute.
    bool holdAnswers(const QString &path) const;
    bool letAnswersGo(const QString &path) const;
    // Lets only the held request to `path` that has waited longest go; the others still wait. False
    // when none waits. The second form is for a sandbox known by its address.
    bool letOneAnswerGo(const QString &path) const;
    static bool letOneAnswerGo(const QString &baseUrl, const QString &path);

    // The sandboxes of this process that are running now (main thread): the check at each test's
    // end asks them what arrived after the test (LateTrafficCheck.h).
    static std::vector<const SandboxProcess *> running();

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace testsupport
