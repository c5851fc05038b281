/*
 * Fetches customer, insurances, risks and claims and stores them through DataManager. The tasks
 * share one path: build the request, send it, check the shape of the JSON, import it, and finalize
 * only when the import has reported. InsuranceListFetches puts the tasks in order: customer, then
 * insurances, then one task for each stored risk, chained one behind the other. A RiscRound shared
 * by the risk tasks counts them down and reports once. The store mark noted at the start travels
 * through all these steps, so that work begun for one store does not end up in the next.
 */
#include "ClaimKit/fetch/FetchTasks.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/SVKAPIRouter.h"
#include "ClaimKit/core/TaskManager.h"
#include "ClaimKit/fetch/DemoDataImports.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

#include <atomic>
#include <mutex>

namespace ck {

namespace {

// Used when the answer is valid JSON of the wrong shape; `what` names the expected model in the
// message.
JSONResult unexpectedFormat(const char *what)
{
    return JSONResult::failure(
        RequestError::modelJSONParsingError(QStringLiteral("Unexpected json format for %1 JSON").arg(QLatin1String(what))));
}

} // namespace

// Kept out of the header so that the tasks' default member initializers can call it without the
// header including DataManager.
quint64 presentStoreMark()
{
    return DataManager::sharedManager().storeMark();
}

// Each fetch hands its import the host's session its request was sent under, and the store it was
// queued for: an answer that arrives, or is saved, after that session has ended, or after that
// store has been reset, keeps nothing and opens no store (DataManager's imports).

void FetchCustomerTask::execute(TaskCompletion finalize)
{
    // The demo branch returns before a request is built, so demo mode sends nothing from here.
    if (isDemoMode()) {
        DemoDataImports::mockFetchedCustomer(finalize, store);
        return;
    }
    const NetworkRequest request = SVKAPIRouter::FetchCustomer().request();
    // The handler captures copies of both marks and not `this`, so it does not depend on the task
    // still existing when the answer comes. The session mark must be the one noted in this
    // request, not one read when the answer arrives.
    NetworkManager::executeJSON(request, [finalize, session = request.sessionMark, store = this->store](const JSONResult &result) {
        if (!result.isSuccess()) {
            finalize(result);
            return;
        }
        const QJsonValue value = *result.value();
        // An array or a bare value ends here, before anything reaches the import.
        if (!value.isObject()) {
            finalize(unexpectedFormat("Customer"));
            return;
        }
        // The mapping itself cannot fail; a save that did not go through is passed on.
        DataManager::sharedManager().importCustomer(
            value.toObject(),
            [finalize, value](const std::optional<RequestError> &error) {
                // Success hands on the JSON as received, not the stored objects, and only once the
                // import has reported no error.
                finalize(error ? JSONResult::failure(*error) : JSONResult::success(value));
            },
            session, store);
    });
}

void FetchInsurancesTask::execute(TaskCompletion finalize)
{
    if (isDemoMode()) {
        DemoDataImports::mockFetchedInsurances(finalize, store);
        return;
    }
    const NetworkRequest request = SVKAPIRouter::FetchInsurances().request();
    NetworkManager::executeJSON(request, [finalize, session = request.sessionMark, store = this->store](const JSONResult &result) {
        if (!result.isSuccess()) {
            finalize(result);
            return;
        }
        const QJsonValue value = *result.value();
        // A value that is no array, or whose elements fail isArrayOfObjects, is refused whole, so
        // no part of the list is imported.
        if (!value.isArray() || !modeljson::isArrayOfObjects(value.toArray())) {
            finalize(unexpectedFormat("Insurance"));
            return;
        }
        DataManager::sharedManager().importInsurances(
            value.toArray(),
            [finalize, value](const std::optional<RequestError> &error) {
                finalize(error ? JSONResult::failure(*error) : JSONResult::success(value));
            },
            session, store);
    });
}

// This constructor sets both numbers, so only a null insurance can still make execute() refuse the
// task.
FetchRiscTask::FetchRiscTask(QString insuranceNumber, QString riscNumber, std::shared_ptr<Insurance> insurance,
                             TaskCompletion taskCompletionHandler)
    : CopyableTask(std::move(taskCompletionHandler)),
      insuranceNumber(std::move(insuranceNumber)),
      riscNumber(std::move(riscNumber)),
      insurance(std::move(insurance))
{
}

void FetchRiscTask::execute(TaskCompletion finalize)
{
    // Checked before the demo branch, so a demo fetch needs both numbers as well, though the demo
    // import uses only the insurance. What counts is whether a number was set, not whether its
    // text is empty.
    if (!insuranceNumber || !riscNumber || !insurance) {
        finalize(JSONResult::failure(RequestError::invalidRequest()));
        return;
    }
    if (isDemoMode()) {
        DemoDataImports::mockFetchedRiscs(insurance, finalize, store);
        return;
    }
    // The handler holds its own shared pointer, which keeps the insurance alive until the answer
    // has been imported into it.
    auto target = insurance;
    const NetworkRequest request = SVKAPIRouter::FetchRisc(*insuranceNumber, *riscNumber).request();
    NetworkManager::executeJSON(request,
                                [finalize, target, session = request.sessionMark, store = this->store](const JSONResult &result) {
                                    if (!result.isSuccess()) {
                                        finalize(result);
                                        return;
                                    }
                                    const QJsonValue value = *result.value();
                                    if (!value.isObject()) {
                                        finalize(unexpectedFormat("Risc"));
                                        return;
                                    }
                                    DataManager::sharedManager().importRisc(
                                        value.toObject(), target,
                                        [finalize, value](const std::optional<RequestError> &error) {
                                            finalize(error ? JSONResult::failure(*error) : JSONResult::success(value));
                                        },
                                        session, store);
                                });
}

void FetchClaimsTask::execute(TaskCompletion finalize)
{
    const NetworkRequest request = SVKAPIRouter::FetchClaims().request();
    NetworkManager::executeJSON(request, [finalize, session = request.sessionMark, store = this->store](const JSONResult &result) {
        if (!result.isSuccess()) {
            finalize(result);
            return;
        }
        const QJsonValue value = *result.value();
        // The shape is checked before the import because the import replaces the stored claims: a
        // malformed answer leaves the old list in place.
        if (!value.isArray() || !modeljson::isArrayOfObjects(value.toArray())) {
            finalize(unexpectedFormat("Claims"));
            return;
        }
        // The mapping itself cannot fail; a save that did not go through is passed on.
        DataManager::sharedManager().importClaims(
            value.toArray(),
            [finalize, value](const std::optional<RequestError> &error) {
                finalize(error ? JSONResult::failure(*error) : JSONResult::success(value));
            },
            session, store);
    });
}

// --- queueing ----------------------------------------------------------------------------------

namespace {

// Collects the final outcomes of one round of risk tasks and reports once, after the last.
struct RiscRound {
    // Guards outstanding and firstError, which the risk tasks' handlers change. completion is set
    // before the first task is queued and only read afterwards, so it needs no lock.
    std::mutex mutex;
    int outstanding = 0;
    std::optional<RequestError> firstError;
    InsuranceListFetches::Completion completion;
};

// `store`: the storeMark() taken as the round's fetches began; a store reset since then is not
// opened again for its risks.
void queueRiscTasks(quint64 store, const InsuranceListFetches::Completion &completion)
{
    // A null context means the marked store has been reset since the round began; the round then
    // ends with sessionEnded and queues nothing.
    const auto context = DataManager::sharedManager().managedObjectContext(store);
    if (!context) {
        if (completion)
            completion(false, RequestError::sessionEnded());
        return;
    }
    const auto riscs = Risc::fetchAll(context);
    // With no risks there is no task whose handler could report, so the round must report its
    // success here.
    if (riscs.empty()) {
        if (completion)
            completion(true, std::nullopt);
        return;
    }
    auto round = std::make_shared<RiscRound>();
    // The full count is set before the first task is queued. Counting up inside the loop could let
    // a task that finishes early reach zero and report too soon.
    round->outstanding = int(riscs.size());
    round->completion = completion;
    // Null for the first task, which therefore waits for no other risk; from then on it holds the
    // task queued last.
    std::shared_ptr<platform::Operation> previous;
    for (const auto &risc : riscs) {
        const QString insuranceNumber = risc->insuranceNumber();
        const QString riscNumber = risc->riscNumber();
        FetchRiscTask task(insuranceNumber, riscNumber, risc->insurance(), [round, insuranceNumber, riscNumber](const JSONResult &result) {
            bool last = false;
            std::optional<RequestError> error;
            {
                // The lock covers only the bookkeeping. The outcome is copied to locals so that
                // completion runs after the lock is released and cannot block other handlers or
                // lock the mutex twice.
                std::lock_guard lock(round->mutex);
                if (!result.isSuccess()) {
                    CK_LOG_ERROR(QStringLiteral("Fetching risk %1 of insurance %2 failed: %3")
                                     .arg(riscNumber, insuranceNumber, result.error()->description()));
                    // The first failure is kept for the report; later ones are only logged. If the
                    // second and third of three risks fail, the count still goes 3, 2, 1, 0 and
                    // completion gets false with the second one's error.
                    if (!round->firstError)
                        round->firstError = result.error();
                }
                last = --round->outstanding == 0;
                error = round->firstError;
            }
            if (last && round->completion)
                round->completion(!error.has_value(), error);
        });
        // Replaces the mark the constructor has just taken. After a reset in the meantime that one
        // would belong to the new store, and this risk would be imported there.
        task.store = store;
        // Each risk depends on the one before it, so they run one at a time in the order fetchAll
        // gave them.
        previous = TaskManager::sharedManager().add(task, previous);
    }
}

} // namespace

void InsuranceListFetches::fetchCustomerAndInsurances(Completion completion)
{
    // Made without a completion handler, so a failed customer fetch is not passed to the caller's
    // completion.
    FetchCustomerTask customerTask;
    // The mark is taken here, as the handler is made, and not when the insurances arrive. A reset
    // during the fetch is thus noticed before any risk is queued.
    FetchInsurancesTask insurancesTask([completion, store = DataManager::sharedManager().storeMark()](const JSONResult &result) {
        // When the insurances fail, the caller hears of it at once and no risk is fetched.
        if (!result.isSuccess()) {
            if (completion)
                completion(false, result.error());
            return;
        }
        // The risks are read from the store, not from this result, so this has to wait until the
        // insurances are imported. From here on the round owns the duty to call completion.
        queueRiscTasks(store, completion);
    });
    auto customerOperation = TaskManager::sharedManager().add(customerTask);
    // The customer's operation is passed as the dependency, which puts the insurances behind it.
    TaskManager::sharedManager().add(insurancesTask, customerOperation);
}

// The returned operation can serve in turn as the dependency of a later task. The completion sees
// only success or the error; the claims themselves are in the store by then.
std::shared_ptr<TaskOperation> InsuranceListFetches::fetchClaims(std::shared_ptr<platform::Operation> dependency,
                                                                 Completion completion)
{
    FetchClaimsTask task([completion](const JSONResult &result) {
        if (completion)
            completion(result.isSuccess(), result.error());
    });
    return TaskManager::sharedManager().add(task, std::move(dependency));
}

} // namespace ck
