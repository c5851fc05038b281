#pragma once

#include "ClaimKit/core/Task.h"
#include "ClaimKit/core/TaskOperation.h"
#include "ClaimKit/core/InsuranceListFetches.h"

#include <functional>
#include <memory>
#include <optional>

namespace ck {

class Insurance;

// DataManager::storeMark() now: what each fetch task below notes as it is made (queued), and goes
// by when it runs. A task queued for the customer who leaves and run after the store's reset (its
// operation had begun as the reset cancelled the queue) opens no store, the demo's included.
quint64 presentStoreMark();

// Fetches the customer and has it imported; in demo mode the demo customer is imported instead.
class FetchCustomerTask : public CopyableTask<FetchCustomerTask> {
public:
    explicit FetchCustomerTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchCustomerTask"); }

    quint64 store = presentStoreMark();
};

// Fetches the customer's insurances and has them imported with their risks.
class FetchInsurancesTask : public CopyableTask<FetchInsurancesTask> {
public:
    explicit FetchInsurancesTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchInsurancesTask"); }

    quint64 store = presentStoreMark();
};

// Fetches one risk and has it imported into its stored insurance.
class FetchRiscTask : public CopyableTask<FetchRiscTask> {
public:
    // Without numbers and insurance: executing it fails with InvalidRequest.
    explicit FetchRiscTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    FetchRiscTask(QString insuranceNumber, QString riscNumber, std::shared_ptr<Insurance> insurance,
                  TaskCompletion taskCompletionHandler);
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchRiscTask"); }

    std::optional<QString> insuranceNumber;
    std::optional<QString> riscNumber;
    std::shared_ptr<Insurance> insurance;
    quint64 store = presentStoreMark();
};

// Fetches the claims list and has the stored claims replaced by it. No demo path of its own.
class FetchClaimsTask : public CopyableTask<FetchClaimsTask> {
public:
    explicit FetchClaimsTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchClaimsTask"); }

    quint64 store = presentStoreMark();
};

} // namespace ck
