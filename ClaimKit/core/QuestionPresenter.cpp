#include "ClaimKit/core/QuestionPresenter.h"

namespace ck {

namespace {
// Read and written on the main thread only.
std::shared_ptr<QuestionPresenter> &presenter()
{
    static std::shared_ptr<QuestionPresenter> installed;
    return installed;
}
} // namespace

std::shared_ptr<QuestionPresenter> QuestionPresenter::installed() { return presenter(); }

void QuestionPresenter::install(std::shared_ptr<QuestionPresenter> replacement) { presenter() = std::move(replacement); }

} // namespace ck
