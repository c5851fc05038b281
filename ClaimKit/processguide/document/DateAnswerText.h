#pragma once

#include "ClaimKit/model/ValueRecords.h"

#include <QDateTime>
#include <QString>

namespace ck {

// The texts of a picked date or time: the answer value the back end receives and the text the
// customer reads. The value keeps what the question asks for: the day of a Date question, the
// time of a Time question, both for a DateTime question.
class DateAnswerText {
public:
    // Date "yyyy-MM-dd", Time "HH:mm", DateTime "yyyy-MM-ddTHH:mm", in the Gregorian calendar
    // whatever the device's settings; any other data type is read as Date.
    static QString value(DataType dataType, const QDateTime &picked);
    // In nb_NO: Date "17. mai 2016", Time "10:05", DateTime "17. mai 2016 kl. 10:05".
    static QString readableValue(DataType dataType, const QDateTime &picked);
};

} // namespace ck
