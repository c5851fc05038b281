#pragma once

#include <QtGlobal>

namespace ck {

// A check of whole numbers against a range.
class InRangeValidatable {
public:
    virtual ~InRangeValidatable() = default;
    virtual bool isInRange(qint64 value) const = 0;
};

} // namespace ck
