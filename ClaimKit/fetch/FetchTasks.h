#pragma once

#include "ClaimKit/core/Task.h"
#include "ClaimKit/core/TaskOperation.h"
#include "ClaimKit/core/InsuranceListFetches.h"

#include <functional>
#include <memory>
#include <optional>

namespace ck {

class Insurance;

// Fetches the customer and has it imported; in demo mode the demo customer is imported instead.
class FetchCustomerTask : public CopyableTask<FetchCustomerTask> {
public:
    explicit FetchCustomerTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchCustomerTask"); }
};

// Fetches the customer's insurances and has them imported with their risks.
class FetchInsurancesTask : public CopyableTask<FetchInsurancesTask> {
public:
    explicit FetchInsurancesTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchInsurancesTask"); }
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
};

// Fetches the claims list and has the stored claims replaced by it. No demo path of its own.
class FetchClaimsTask : public CopyableTask<FetchClaimsTask> {
public:
    explicit FetchClaimsTask(TaskCompletion taskCompletionHandler = {}) : CopyableTask(std::move(taskCompletionHandler)) {}
    void execute(TaskCompletion finalize) override;
    QString typeName() const override { return QStringLiteral("FetchClaimsTask"); }
};

} // namespace ck
