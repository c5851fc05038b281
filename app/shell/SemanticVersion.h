#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <optional>

namespace svk {

// A version text in the semantic-versioning form MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD].
// Ordering follows semantic-version precedence: the numeric parts first, then a pre-release ranks
// below the release, pre-release identifiers compare one by one (numeric ones as numbers and below
// alphanumeric ones, alphanumeric ones by ASCII order, a shorter list first when all else is equal);
// build metadata is ignored.
class SemanticVersion {
public:
    static std::optional<SemanticVersion> parse(const QString &text);

    std::uint64_t major() const { return m_major; }
    std::uint64_t minor() const { return m_minor; }
    std::uint64_t patch() const { return m_patch; }
    const QStringList &preRelease() const { return m_preRelease; }
    const QStringList &build() const { return m_build; }

    std::strong_ordering operator<=>(const SemanticVersion &other) const;
    bool operator==(const SemanticVersion &other) const { return (*this <=> other) == 0; }

private:
    std::uint64_t m_major = 0;
    std::uint64_t m_minor = 0;
    std::uint64_t m_patch = 0;
    QStringList m_preRelease;
    QStringList m_build;
};

} // namespace svk
