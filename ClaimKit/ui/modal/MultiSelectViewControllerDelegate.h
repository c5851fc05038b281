#pragma once

#include "platform/ui/WeakTarget.h"

#include <QStringList>

namespace ck {

// Hears the alternatives ticked on the multi-select screen (the process guides' grid form).
// Held weakly by the screen.
class MultiSelectViewControllerDelegate : public platform::WeakTarget {
public:
    virtual ~MultiSelectViewControllerDelegate() = default;
    // The codes of the ticked alternatives and their labels, in the same order.
    virtual void multiselectDidSave(const QStringList &values, const QStringList &readableValues) = 0;
};

} // namespace ck
