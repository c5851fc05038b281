/*
 * Turns typed text into one integer count of hundredths and writes that count back out, either for
 * the back end or for display. Both public parsers go through read() and differ only in how many
 * decimals they allow. Its tests run in a fixed order and the first that fails picks the Fault,
 * which message() then puts into words. The two patterns are regular expressions kept separately
 * from read(), so a change to the accepted shapes has to be made in both places.
 */
#include "ClaimKit/calculator/CalculatorAmount.h"

#include <QLocale>
#include <QStringList>

namespace ck {

namespace {

bool isGroupSeparator(QChar c)
{
    // An ordinary space, a no-break space and a narrow no-break space.
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool allDigits(const QString &text)
{
    // The range is compared by hand because QChar::isDigit() would also accept digits of other
    // scripts.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // An empty text is refused, which is what rejects two blanks in a row (an empty group between
    // them) and a separator with nothing after it, as in "12,".
    return !text.isEmpty();
}

// The integer part without its group separators: one run of up to twelve digits, or groups of
// three after a first group of one to three. Nothing for any other shape.
std::optional<QString> integerDigits(const QString &part)
{
    QStringList groups;
    QString current;
    for (QChar c : part) {
        if (isGroupSeparator(c)) {
            groups << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last group has no separator behind it and is added here. An empty part still yields one
    // empty group, so ",50" is refused.
    groups << current;
    for (const QString &group : groups) {
        if (!allDigits(group))
            return std::nullopt;
    }
    // "1 250" passes, "1250 000" fails on its first group and "1 25" on its second. A single run
    // may have any length here; read() limits it later.
    if (groups.size() > 1) {
        if (groups.first().size() > 3)
            return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i) {
            if (groups[i].size() != 3)
                return std::nullopt;
        }
    }
    return groups.join(QString());
}

void setFault(CalculatorAmount::Fault *out, CalculatorAmount::Fault fault)
{
    if (out)
        *out = fault;
}

} // namespace

std::optional<CalculatorAmount> CalculatorAmount::parse(const QString &text, Fault *fault)
{
    return read(text, 2, fault);
}

std::optional<CalculatorAmount> CalculatorAmount::parseWhole(const QString &text, Fault *fault)
{
    return read(text, 0, fault);
}

std::optional<CalculatorAmount> CalculatorAmount::read(const QString &text, int maximumDecimals, Fault *fault)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setFault(fault, Fault::NotANumber);
        return std::nullopt;
    }
    // Tested before the shape, so "-abc" is reported as Negative; "-0" is refused as well. U+2212
    // is the typographic minus sign.
    if (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QChar(0x2212))) {
        setFault(fault, Fault::Negative);
        return std::nullopt;
    }
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    // One decimal separator at most, a comma or a point: "1.234,50" is refused, not guessed at.
    if ((comma >= 0 && point >= 0) || trimmed.count(QLatin1Char(',')) > 1 || trimmed.count(QLatin1Char('.')) > 1) {
        setFault(fault, Fault::NotANumber);
        return std::nullopt;
    }
    const qsizetype separator = comma >= 0 ? comma : point;
    const QString integerPart = separator >= 0 ? trimmed.left(separator) : trimmed;
    const QString decimals = separator >= 0 ? trimmed.mid(separator + 1) : QString();
    const auto digits = integerDigits(integerPart);
    if (!digits || (separator >= 0 && !allDigits(decimals))) {
        setFault(fault, Fault::NotANumber);
        return std::nullopt;
    }
    // Must come before the count of decimals, or "12,5" in a whole-number field would be reported
    // as TooManyDecimals.
    if (separator >= 0 && maximumDecimals == 0) {
        setFault(fault, Fault::NotWhole);
        return std::nullopt;
    }
    // A lone point is a decimal separator and not a group separator, so "1.234" ends here with
    // three decimals.
    if (decimals.size() > maximumDecimals) {
        setFault(fault, Fault::TooManyDecimals);
        return std::nullopt;
    }
    // Leading zeros count for nothing; what is left must fit in twelve digits.
    QString significant = *digits;
    // Stops at one digit, so "000" becomes "0" and not an empty text.
    while (significant.size() > 1 && significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    if (significant.size() > kMaximumDigits) {
        setFault(fault, Fault::TooLarge);
        return std::nullopt;
    }
    // Twelve digits and two decimals stay far below 2^63.
    const qint64 units = significant.toLongLong();
    // Padding on the right gives tenths their weight: "5" becomes "50", while "05" becomes "050"
    // and is cut back to "05". "1 250,5" thus ends as 1250 * 100 + 50 = 125050.
    const qint64 cents = decimals.isEmpty() ? 0 : (decimals + QStringLiteral("0")).left(2).toLongLong();
    // The flag decides whether wireText() writes decimals, and it takes part in operator==, so 42
    // read by parse() and 42 read by parseWhole() are not equal.
    return CalculatorAmount(units * 100 + cents, maximumDecimals == 0);
}

QString CalculatorAmount::message(Fault fault)
{
    switch (fault) {
    case Fault::NotANumber:
        return QStringLiteral("Skriv inn et tall, for eksempel 1 250,50.");
    case Fault::Negative:
        return QStringLiteral("Tallet kan ikke være negativt.");
    case Fault::TooManyDecimals:
        return QStringLiteral("Skriv inn høyst to desimaler.");
    case Fault::NotWhole:
        return QStringLiteral("Skriv inn et helt tall.");
    case Fault::TooLarge:
        return QStringLiteral("Tallet kan ikke ha mer enn %1 sifre.").arg(kMaximumDigits);
    }
    return QString();
}

QString CalculatorAmount::decimalPattern()
{
    // The grouped form allows three further groups, 3 + 3 * 3 = 12 digits, the same limit as the
    // ungrouped form.
    return QStringLiteral("^\\s*(?:[0-9]{1,12}|[0-9]{1,3}(?:[ \\x{00A0}\\x{202F}][0-9]{3}){1,3})(?:[.,][0-9]{1,2})?\\s*$");
}

QString CalculatorAmount::wholePattern()
{
    return QStringLiteral("^[0-9]{1,9}$");
}

QString CalculatorAmount::wireText() const
{
    const QString units = QString::number(m_hundredths / 100);
    if (m_whole)
        return units;
    // The remainder is padded to two digits: 125005 gives "1250.05", not "1250.5".
    return units + QLatin1Char('.') + QStringLiteral("%1").arg(m_hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString CalculatorAmount::formatted() const
{
    // Only the integer part goes through the locale; the decimals are appended as digits, so no
    // floating-point value is involved.
    const QLocale norwegian(QStringLiteral("nb_NO"));
    return norwegian.toString(m_hundredths / 100) + norwegian.decimalPoint()
        + QStringLiteral("%1").arg(m_hundredths % 100, 2, 10, QLatin1Char('0')) + QStringLiteral(" kr");
}

} // namespace ck
