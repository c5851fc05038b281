/*
 * Checks that a typed date is refused only when its form is understood and the day or time cannot
 * exist; other texts and other data types pass.
 */
#include "ClaimKit/processguide/document/TypedDate.h"

#include <gtest/gtest.h>

using namespace ck;

TEST(TypedDate, ADayOrTimeThatDoesNotExistFailsAndAnyOtherFormIsLeftToThePattern)
{
    // 2016 is a leap year and 2015 is not, so 29 February passes only in the first. 24:30 fails on
    // its hour, and 31.04.2016 fails on its day although 10:00 is a good time.
    const struct {
        const char *text;
        DataType type;
        bool real;
    } cases[] = {
        {"17.05.2016", DataType::Date, true},
        {"29.2.2016", DataType::Date, true},
        {"2016-05-17", DataType::Date, true},
        {"31.02.2016", DataType::Date, false},
        {"29.02.2015", DataType::Date, false},
        {"2016-13-01", DataType::Date, false},
        {"17.05.2016 09:05", DataType::DateTime, true},
        {"17.05.2016 kl. 9.05", DataType::DateTime, true},
        {"2016-05-17T23:59", DataType::DateTime, true},
        {"17.05.2016 24:30", DataType::DateTime, false},
        {"31.04.2016 10:00", DataType::DateTime, false},
        // Forms this does not read are the pattern's business.
        {"17. mai 2016", DataType::Date, true},
        {"17052016", DataType::Date, true},
        // Only dates are checked.
        {"31.02.2016", DataType::String, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TypedDate::namesRealDay(QString::fromUtf8(c.text), c.type), c.real) << c.text;
}
