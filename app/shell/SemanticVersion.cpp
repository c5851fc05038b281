/*
 * Reads version texts strictly and orders them. Parsing peels the text from the right, first the
 * build metadata, then the pre-release, and what remains must be three numbers; one bad part
 * rejects the whole text. The comparison relies on what parsing has ensured, above all that
 * numeric pre-release identifiers carry no leading zero.
 */
#include "app/shell/SemanticVersion.h"

namespace svk {

namespace {

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Compares with ASCII digits only; QChar::isDigit would also accept the digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A numeric part: digits without a leading zero (except "0" itself), within 64 bits.
std::optional<std::uint64_t> parseNumber(QStringView text)
{
    if (!isDigits(text) || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return std::nullopt;
    bool ok = false;
    // Digits above 18446744073709551615 do not fit and clear ok, which rejects the version.
    const auto value = text.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isIdentifierCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-');
}

// Splits a dotted list and checks each identifier. The flag is set for pre-releases only:
// "1.0.0-01" is rejected, while "1.0.0+01" is accepted.
std::optional<QStringList> parseIdentifiers(QStringView text, bool numericWithoutLeadingZero)
{
    QStringList identifiers;
    // Empty parts are kept by the split, so "1.0.0-" and "1.0.0-a..b" both meet the empty check
    // and fail.
    for (QStringView identifier : text.split(QLatin1Char('.'))) {
        if (identifier.isEmpty())
            return std::nullopt;
        for (QChar c : identifier) {
            if (!isIdentifierCharacter(c))
                return std::nullopt;
        }
        if (numericWithoutLeadingZero && isDigits(identifier) && identifier.size() > 1
            && identifier.front() == QLatin1Char('0'))
            return std::nullopt;
        identifiers.append(identifier.toString());
    }
    return identifiers;
}

// Numeric identifiers stay text and are compared by length, then digit by digit, so they may be
// longer than 64 bits allow: "9" is below "10" because it is shorter.
std::strong_ordering compareIdentifiers(const QString &left, const QString &right)
{
    const bool leftNumeric = isDigits(left);
    const bool rightNumeric = isDigits(right);
    if (leftNumeric && rightNumeric) {
        // Same length without leading zeros: the longer number is the larger one.
        if (left.size() != right.size())
            return left.size() <=> right.size();
        return left.compare(right) <=> 0;
    }
    if (leftNumeric != rightNumeric)
        return leftNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return left.toLatin1().compare(right.toLatin1()) <=> 0;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString &text)
{
    QStringView rest(text);
    SemanticVersion version;

    // The build part must be cut off before the dash is looked for, since it may hold hyphens
    // itself: "1.0.0+a-b" has no pre-release.
    const auto plus = rest.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        const auto build = parseIdentifiers(rest.mid(plus + 1), false);
        if (!build)
            return std::nullopt;
        version.m_build = *build;
        rest = rest.left(plus);
    }
    // The first dash starts the pre-release; later ones belong to it, so "1.0.0-a-b" gives the
    // identifier "a-b".
    const auto dash = rest.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const auto preRelease = parseIdentifiers(rest.mid(dash + 1), true);
        if (!preRelease)
            return std::nullopt;
        version.m_preRelease = *preRelease;
        rest = rest.left(dash);
    }
    const auto parts = rest.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto major = parseNumber(parts.at(0));
    const auto minor = parseNumber(parts.at(1));
    const auto patch = parseNumber(parts.at(2));
    if (!major || !minor || !patch)
        return std::nullopt;
    version.m_major = *major;
    version.m_minor = *minor;
    version.m_patch = *patch;
    return version;
}

// The first difference decides. Where just one side has a pre-release, the bool comparison ranks
// it lower, as false orders before true. Build metadata is not read, so "1.0.0+a" equals
// "1.0.0+b".
std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion &other) const
{
    if (auto order = m_major <=> other.m_major; order != 0)
        return order;
    if (auto order = m_minor <=> other.m_minor; order != 0)
        return order;
    if (auto order = m_patch <=> other.m_patch; order != 0)
        return order;
    // A release ranks above any of its pre-releases.
    if (m_preRelease.isEmpty() || other.m_preRelease.isEmpty())
        return m_preRelease.isEmpty() <=> other.m_preRelease.isEmpty();
    // Only positions that both lists have are compared; after that the count decides: "alpha" is
    // below "alpha.1", as 1 is less than 2.
    const auto common = std::min(m_preRelease.size(), other.m_preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (auto order = compareIdentifiers(m_preRelease.at(i), other.m_preRelease.at(i)); order != 0)
            return order;
    }
    return m_preRelease.size() <=> other.m_preRelease.size();
}

} // namespace svk
