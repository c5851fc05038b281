#pragma once

#include "ClaimKit/model/ValueRecords.h"

#include <QString>

namespace ck {

// A date the customer typed as the answer to a Date or DateTime question. The question's pattern
// decides the form; this only catches a day or a time that does not exist ("31.02.2016",
// "24:30") in the forms people write: "17.05.2016" or "17.5.2016", "2016-05-17", and for
// DateTime either followed by a time "09:05" or "9.05" (after a blank, "T" or " kl. "). A text in
// another form is left to the pattern. Read with ASCII digits and the Gregorian calendar, never
// the device's locale or time zone.
class TypedDate {
public:
    static bool namesRealDay(const QString &text, DataType dataType);
};

} // namespace ck
