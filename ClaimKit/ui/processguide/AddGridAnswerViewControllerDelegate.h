#pragma once

#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "platform/ui/WeakTarget.h"

#include <QStringList>

#include <vector>

namespace ck {

// Receives the row the customer saved in the row form: one choice per answered column and the
// readable answers. The grid screen; held weakly by the form.
class AddGridAnswerViewControllerDelegate : public platform::WeakTarget {
public:
    virtual ~AddGridAnswerViewControllerDelegate() = default;
    virtual void gaveAnswers(const std::vector<ProccessguideChoice> &choices, const QStringList &labels) = 0;
};

} // namespace ck
