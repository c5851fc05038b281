/*
 * Splits the text into perceived characters, forms two weighted digit sums and compares the check
 * digits derived from them with the tenth and eleventh characters. A wrong length, an unreadable
 * character and a mismatch each end in a failure result, so validate() catches the ValidationError
 * that the summing throws, whereas sum() lets it through to its caller. Both factor lists are
 * built once and never changed.
 */
#include "ClaimKit/core/PersonnummerValidator.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace ck {

namespace {

// Characters as the user perceives them (a letter with combining marks is one).
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result << text.mid(start, end - start);
        start = end;
    }
    return result;
}

// A digit carrying a combining mark is longer than one code unit, and digits of other scripts fall
// outside the range, so both give none.
std::optional<int> asciiDigit(const QString &character)
{
    if (character.size() == 1 && character.at(0) >= u'0' && character.at(0) <= u'9')
        return character.at(0).unicode() - u'0';
    return std::nullopt;
}

// Sum 25 leaves 3 and gives 8. Remainder 1 gives 10, which equals no single digit, so such a
// number always fails the comparison.
int checkDigit(int sum)
{
    const int remainder = sum % 11;
    return remainder == 0 ? 0 : 11 - remainder;
}

int sumOf(const QStringList &characters, const QList<int> &factors)
{
    int total = 0;
    for (qsizetype i = 0; i < factors.size(); ++i) {
        // Reached only through sum(): validate() has already required 11 characters, more than
        // either factor list needs.
        if (i >= characters.size())
            throw ValidationError{ValidationError::Kind::SummationError, QStringLiteral("Index was not safe")};
        const auto digit = asciiDigit(characters.at(i));
        if (!digit)
            throw ValidationError{ValidationError::Kind::SummationError,
                                  QStringLiteral("Char ") + characters.at(i) + QStringLiteral(" could not be parsed to Int")};
        total += *digit * factors.at(i);
    }
    return total;
}

} // namespace

const QList<int> &PersonnummerValidator::firstFactors()
{
    static const QList<int> factors{3, 7, 6, 1, 8, 9, 4, 5, 2};
    return factors;
}

// Ten factors, because the second sum also covers the tenth character, the first check digit.
const QList<int> &PersonnummerValidator::secondFactors()
{
    static const QList<int> factors{5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    return factors;
}

int PersonnummerValidator::sum(const QString &text, const QList<int> &factors)
{
    return sumOf(graphemes(text), factors);
}

ValidationResult PersonnummerValidator::validate(const QString &text)
{
    const QStringList characters = graphemes(text);
    if (characters.size() != 11)
        return ValidationResult::Failure(QStringLiteral("Personnummeret må være 11 siffer."));
    const QString unreadable = QStringLiteral("Kunne ikke validere personnummeret.");
    int s1 = 0;
    int s2 = 0;
    try {
        s1 = sumOf(characters, firstFactors());
        s2 = sumOf(characters, secondFactors());
    } catch (const ValidationError &) {
        return ValidationResult::Failure(unreadable);
    }
    const auto tenth = asciiDigit(characters.at(9));
    const auto eleventh = asciiDigit(characters.at(10));
    // Neither sum reads the eleventh character, so a letter in that place is caught here.
    if (!tenth || !eleventh)
        return ValidationResult::Failure(unreadable);
    if (checkDigit(s1) == *tenth && checkDigit(s2) == *eleventh)
        return ValidationResult::Success();
    return ValidationResult::Failure(QStringLiteral("Personnummeret er ugyldig."));
}

} // namespace ck
