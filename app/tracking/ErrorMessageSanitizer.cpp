/*
 * Reduces a text to a limited character set in three steps: cut to the maximum length, fold the
 * Norwegian letters, then replace what the pattern rejects. The first two steps walk the text by
 * grapheme cluster, so a base letter and its combining marks are never separated. ICU does the
 * work on UTF-16, and the Qt strings are converted on the way in and out. For example, "Får ikke:
 * 5" becomes "Far_ikke:_5".
 */
#include "app/tracking/ErrorMessageSanitizer.h"

#include "app/shell/Logging.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace svk {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // The buffer need not end in a zero, so the length is passed along; QString makes its own
    // copy.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Calls `visit(start, end)` for each extended grapheme cluster, stopping when it returns false.
template<typename Visit>
void forEachGrapheme(const icu::UnicodeString &text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> clusters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without break rules every code unit counts as one character.
        for (int32_t i = 0; i < text.length(); ++i) {
            if (!visit(i, i + 1))
                return;
        }
        return;
    }
    clusters->setText(text);
    int32_t start = clusters->first();
    // next() returns the end of the cluster that began at start. An empty text gives DONE at once
    // and is never visited.
    for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
        if (!visit(start, end))
            return;
    }
}

// Cuts after the cluster numbered `limit`: with limit 3, "abcd" stops at the third visit with cut
// 3. A shorter text never reaches the limit and keeps its full length. The result is a read-only
// alias of the argument's buffer, so the argument must outlive it.
icu::UnicodeString firstGraphemes(const icu::UnicodeString &text, int limit)
{
    int count = 0;
    int32_t cut = text.length();
    forEachGrapheme(text, [&](int32_t, int32_t end) {
        if (++count < limit)
            return true;
        cut = end;
        return false;
    });
    return text.tempSubString(0, cut);
}

// Folds Æ æ ø Ø å Å to A a o O a A, also when a letter is written as a base letter with a
// combining mark (or another canonically equivalent form).
icu::UnicodeString foldNorwegianLetters(const icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    static const std::pair<UChar, UChar> folds[] = {
        {0x00C6, u'A'}, {0x00E6, u'a'}, {0x00F8, u'o'}, {0x00D8, u'O'}, {0x00E5, u'a'}, {0x00C5, u'A'},
    };
    icu::UnicodeString folded;
    forEachGrapheme(text, [&](int32_t start, int32_t end) {
        const icu::UnicodeString cluster = text.tempSubStringBetween(start, end);
        UErrorCode normalizeStatus = U_ZERO_ERROR;
        // "A" followed by U+030A composes to the single unit U+00C5 and is folded to "A". A
        // cluster that stays longer than one unit cannot match the table.
        const icu::UnicodeString composed = nfc->normalize(cluster, normalizeStatus);
        bool replaced = false;
        if (U_SUCCESS(normalizeStatus) && composed.length() == 1) {
            for (const auto &[letter, replacement] : folds) {
                if (composed.charAt(0) == letter) {
                    folded.append(replacement);
                    replaced = true;
                    break;
                }
            }
        }
        // The original cluster is appended, not the composed one, so text outside the table keeps
        // its form.
        if (!replaced)
            folded.append(cluster);
        return true;
    });
    return folded;
}

const icu::RegexPattern *disallowedCharacters()
{
    // Compiled once, on first use. A failed compilation is kept as null for the rest of the run,
    // so callers must test for it. In ICU \w also covers letters beyond ASCII, which is why the
    // Norwegian ones need a folding step of their own.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(UNICODE_STRING_SIMPLE(R"([^\w\-_:\/])"), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

} // namespace

QString TrackingMetaCreator::ErrorMessageSanitizer::stringToTrackingString(const QString &text)
{
    // One expression on purpose: the shortened text points into the temporary from toIcu, which
    // lives until the statement ends.
    const icu::UnicodeString folded = foldNorwegianLetters(firstGraphemes(toIcu(text), maximumLength));

    const icu::RegexPattern *pattern = disallowedCharacters();
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `folded` without copying it, so that string must stay unchanged while
    // the matcher is in use.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern ? pattern->matcher(folded, status) : nullptr);
    if (!matcher || U_FAILURE(status)) {
        logError(QStringLiteral("Something went down the drain. Can't track error because of recursiveness."),
                 "stringToTrackingString");
        return fromIcu(folded);
    }
    const icu::UnicodeString result = matcher->replaceAll(UNICODE_STRING_SIMPLE("_"), status);
    if (U_FAILURE(status)) {
        logError(QStringLiteral("Something went down the drain. Can't track error because of recursiveness."),
                 "stringToTrackingString");
        return fromIcu(folded);
    }
    return fromIcu(result);
}

} // namespace svk
