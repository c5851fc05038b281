#include "ClaimKit/core/RequestExecution.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/NetURLSession.h"

#include <platform/dispatch/Dispatch.h>

namespace ck {

namespace {

// The one session and queue of the framework's requests.
class Manager {
public:
    // The framework's session is made first: it starts the network thread, which is then made
    // before the manager and so ends after it. At exit the queue's requests are cancelled while
    // the network thread still runs.
    Manager() : m_session(NetURLSession::makeFrameworkSession()) {}

    static Manager &shared()
    {
        static Manager manager;
        return manager;
    }

    std::shared_ptr<URLSession> session(NetworkRequest::Transfer transfer)
    {
        std::lock_guard lock(m_mutex);
        if (m_testSession)
            return m_testSession;
        if (transfer == NetworkRequest::Transfer::Json)
            return m_session;
        // Made at the first upload, so that it takes the upload limits then in force.
        if (!m_uploadSession)
            m_uploadSession = NetURLSession::makeUploadSession();
        return m_uploadSession;
    }
    void setTestSession(std::shared_ptr<URLSession> session)
    {
        std::lock_guard lock(m_mutex);
        m_testSession = std::move(session);
    }

    platform::OperationQueue queue;
    // Operations queued whose outcome has not been delivered yet. Only the main queue reads and
    // writes it: each update is decided where it is shown, so two operations that finish together
    // cannot hand the host their updates in the wrong order.
    int activeOperations = 0;

private:
    std::mutex m_mutex;
    std::shared_ptr<URLSession> m_session;
    std::shared_ptr<URLSession> m_uploadSession;
    std::shared_ptr<URLSession> m_testSession;
};

// Main queue only: counts an operation in (+1) or out (-1) and tells the host.
void updateActivityIndicator(Manager &manager, int change)
{
    manager.activeOperations += change;
    if (const auto delegate = frameworkDelegate())
        delegate->networkActivityIndicatorVisible(manager.activeOperations > 0);
}

} // namespace

RequestOperation::RequestOperation(NetworkRequest request) : m_request(std::move(request)) {}

std::optional<DataResult> RequestOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

std::shared_ptr<DataTask> RequestOperation::task() const
{
    std::lock_guard lock(m_mutex);
    return m_task;
}

void RequestOperation::main()
{
    // The worker only waits for its request: the outcome comes straight from the thread that
    // completes the task (the network thread, a canceller), and its validation and store run here,
    // on the worker, inside wait().
    auto task = m_request.executeWaiting([this](const DataResult &outcome) {
        std::lock_guard lock(m_mutex);
        m_result = outcome;
    });
    bool interrupted = false;
    {
        std::lock_guard lock(m_mutex);
        m_task = task;
        interrupted = m_interrupted;
    }
    // Interrupted before the task was known, interrupt() found nothing to cancel.
    if (interrupted && task)
        task->cancel();
    // No task: the request could not be built (the outcome is stored already) or has no session.
    if (task)
        task->wait();
    if (completionBlock)
        completionBlock();
}

void RequestOperation::interrupt()
{
    std::shared_ptr<DataTask> running;
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        running = m_task;
    }
    if (running)
        running->cancel();
}

std::shared_ptr<RequestOperation> RequestExecution::execute(NetworkRequest request, DataCompletion completion)
{
    Manager &manager = Manager::shared();
    request.underlyingSession = manager.session(request.transfer);
    const std::optional<SessionMark> session = request.sessionMark;
    auto operation = std::make_shared<RequestOperation>(std::move(request));
    std::weak_ptr<RequestOperation> weakOperation = operation;
    operation->completionBlock = [weakOperation, completion, session, &manager] {
        const auto finished = weakOperation.lock();
        DataResult outcome = finished && finished->result() ? *finished->result()
                                                            : DataResult::failure(RequestError::invalidRequest());
        // An answer asked with the host's headers carries that session's customer. Decided here, on
        // the answer's worker, and again on the main queue as it is handed over (the session may
        // end while the hand-over waits its turn): an answer of a session that is no longer the
        // present one reaches no completion, so nothing stores or shows it.
        if (!isPresentSession(session))
            outcome = DataResult::failure(RequestError::sessionEnded());
        platform::MainQueue::async([completion, outcome, session, &manager] {
            const DataResult handedOver =
                isPresentSession(session) ? outcome : DataResult::failure(RequestError::sessionEnded());
            if (completion)
                completion(handedOver);
            updateActivityIndicator(manager, -1);
        });
    };
    // Counted in before the operation is queued (posted from another thread: posted before), so
    // the main queue always counts it in before it counts it out.
    if (platform::MainQueue::isCurrent())
        updateActivityIndicator(manager, +1);
    else
        platform::MainQueue::async([&manager] { updateActivityIndicator(manager, +1); });
    manager.queue.addOperation(operation);
    return operation;
}

std::shared_ptr<RequestOperation> RequestExecution::executeJSON(NetworkRequest request, JSONCompletion completion)
{
    return execute(std::move(request), [completion](const DataResult &outcome) {
        const JSONResult json = outcome.flatMap([](const QByteArray &data) { return JSONSerializer().decode(data); });
        if (completion)
            completion(json);
    });
}

void RequestExecution::setSessionForTesting(std::shared_ptr<URLSession> session)
{
    Manager::shared().setTestSession(std::move(session));
}

} // namespace ck
