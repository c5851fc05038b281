/*
 * Decides whether a text passes a validator: validate() asks the custom rule first and falls back
 * to an ICU regular-expression search. The search translates the option bits, compiles the pattern
 * anew on each call and looks for a match. An ICU error on the way comes out as false, so a caller
 * cannot tell a broken pattern from a text that does not fit.
 */
#include "ClaimKit/core/Validation.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace ck {

bool regularExpressionMatches(const QString &pattern, unsigned options, const QString &text)
{
    // Each bit is tested by itself, so options combine: 17 = 1 + 16 sets UREGEX_CASE_INSENSITIVE
    // and UREGEX_MULTILINE.
    uint32_t flags = 0;
    if (options & unsigned(RegularExpressionOption::CaseInsensitive))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & unsigned(RegularExpressionOption::AllowCommentsAndWhitespace))
        flags |= UREGEX_COMMENTS;
    if (options & unsigned(RegularExpressionOption::IgnoreMetacharacters))
        flags |= UREGEX_LITERAL;
    if (options & unsigned(RegularExpressionOption::DotMatchesLineSeparators))
        flags |= UREGEX_DOTALL;
    if (options & unsigned(RegularExpressionOption::AnchorsMatchLines))
        flags |= UREGEX_MULTILINE;
    if (options & unsigned(RegularExpressionOption::UseUnixLineSeparators))
        flags |= UREGEX_UNIX_LINES;
    if (options & unsigned(RegularExpressionOption::UseUnicodeWordBoundaries))
        flags |= UREGEX_UWORD;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(icuPattern, flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return false;
    // The matcher refers to this string and to the compiled pattern without copying them, so both
    // must outlive it.
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    // Patterns come from the back end and run on every keystroke on the main thread: a pattern
    // that backtracks without end gives up after the limit and counts as no match.
    matcher->setTimeLimit(kRegularExpressionTimeLimit, status);
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

bool StringValidateable::validate(const QString &text) const
{
    // Only the verdict counts here: the rule's message is dropped and pattern() is not asked.
    if (const auto rule = customValidation())
        return rule->validate(text).isSuccess();
    return regularExpressionMatches(pattern(), regularExpressionOptions(), text);
}

} // namespace ck
