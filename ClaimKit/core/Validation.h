#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace ck {

// The outcome of a validation: Success, or Failure with an optional message for the customer.
class ValidationResult {
public:
    static ValidationResult Success() { return ValidationResult(true, std::nullopt); }
    static ValidationResult Failure(std::optional<QString> message = std::nullopt) { return ValidationResult(false, std::move(message)); }

    bool isSuccess() const { return m_success; }
    const std::optional<QString> &message() const { return m_message; }

    friend bool operator==(const ValidationResult &, const ValidationResult &) = default;

private:
    ValidationResult(bool success, std::optional<QString> message) : m_success(success), m_message(std::move(message)) {}
    bool m_success;
    std::optional<QString> m_message;
};

// A validation rule of its own that replaces a validator's pattern.
class CustomValidationType {
public:
    virtual ~CustomValidationType() = default;
    virtual ValidationResult validate(const QString &text) = 0;
};

// Regular-expression options (the platform's raw values).
enum class RegularExpressionOption : unsigned {
    None = 0,
    CaseInsensitive = 1,
    AllowCommentsAndWhitespace = 2,
    IgnoreMetacharacters = 4,
    DotMatchesLineSeparators = 8,
    AnchorsMatchLines = 16,
    UseUnixLineSeparators = 32,
    UseUnicodeWordBoundaries = 64,
};

// A text validator: a custom rule when it has one, else a regular expression (ICU syntax) that
// must match somewhere in the text. A pattern that does not compile rejects every text.
class StringValidateable {
public:
    virtual ~StringValidateable() = default;
    virtual QString pattern() const = 0;
    // Options as a bit set of RegularExpressionOption; case-insensitive by default.
    virtual unsigned regularExpressionOptions() const { return unsigned(RegularExpressionOption::CaseInsensitive); }
    virtual std::shared_ptr<CustomValidationType> customValidation() const { return nullptr; }

    bool validate(const QString &text) const;
};

// Plain pattern checks.
class ContainsACharacterValidation : public StringValidateable {
public:
    explicit ContainsACharacterValidation(QString pattern) : m_pattern(std::move(pattern)) {}
    QString pattern() const override { return m_pattern; }

private:
    QString m_pattern;
};

class OTCValidation : public StringValidateable {
public:
    explicit OTCValidation(QString pattern) : m_pattern(std::move(pattern)) {}
    QString pattern() const override { return m_pattern; }

private:
    QString m_pattern;
};

// The ICU matcher's time limit for one match, in its steps: 20 give up after about 5 ms on the
// development machine, far beyond what a pattern needs on a typed answer.
inline constexpr int32_t kRegularExpressionTimeLimit = 20;

// Whether the ICU pattern matches somewhere in `text` (UTF-16 ranges). A match that runs past the
// time limit counts as none.
bool regularExpressionMatches(const QString &pattern, unsigned options, const QString &text);

} // namespace ck
