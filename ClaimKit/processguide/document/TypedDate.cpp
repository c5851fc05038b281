/*
 * Decides whether a typed day, and a time if one follows, exists. A regular expression splits the
 * text, then QDate and QTime judge the parts. A true result does not mean that a date was
 * recognised.
 */
#include "ClaimKit/processguide/document/TypedDate.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace ck {

namespace {

// Day first with dots, or year first with dashes; then, optionally, hours and minutes.
const QRegularExpression &dateForm()
{
    // Compiled once, on first use. The two date forms need different group names, since a name may
    // occur only once in a pattern.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(?:(?<day>[0-9]{1,2})\.(?<month>[0-9]{1,2})\.(?<year>[0-9]{4})|(?<isoYear>[0-9]{4})-(?<isoMonth>[0-9]{1,2})-(?<isoDay>[0-9]{1,2}))(?:(?:\s+kl\.?\s*|\s+|T)(?<hour>[0-9]{1,2})[:.](?<minute>[0-9]{2}))?\s*$)"));
    return form;
}

int number(const QRegularExpressionMatch &match, const QString &name)
{
    return match.captured(name).toInt();
}

} // namespace

bool TypedDate::namesRealDay(const QString &text, DataType dataType)
{
    if (dataType != DataType::Date && dataType != DataType::DateTime)
        return true;
    const QRegularExpressionMatch match = dateForm().match(text);
    if (!match.hasMatch())
        return true;
    // Only the dotted form fills "day". "31.02.2016" becomes QDate(2016, 2, 31), which is invalid,
    // while "29.02.2016" is valid.
    const bool dayFirst = match.capturedLength(QStringLiteral("day")) > 0;
    const QDate day = dayFirst ? QDate(number(match, QStringLiteral("year")), number(match, QStringLiteral("month")),
                                       number(match, QStringLiteral("day")))
                               : QDate(number(match, QStringLiteral("isoYear")), number(match, QStringLiteral("isoMonth")),
                                       number(match, QStringLiteral("isoDay")));
    if (!day.isValid())
        return false;
    if (match.capturedLength(QStringLiteral("hour")) == 0)
        return true;
    // The data type is not asked again, so "17.05.2016 24:30" is refused for a Date question too.
    return QTime(number(match, QStringLiteral("hour")), number(match, QStringLiteral("minute"))).isValid();
}

} // namespace ck
