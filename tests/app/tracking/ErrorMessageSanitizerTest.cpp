#include "app/tracking/ErrorMessageSanitizer.h"

#include <gtest/gtest.h>

using namespace svk;

namespace {
QString sanitised(const QString &text)
{
    return TrackingMetaCreator::ErrorMessageSanitizer::stringToTrackingString(text);
}
} // namespace

TEST(ErrorMessageSanitizer, FoldsAndReplaces)
{
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {"Could not save cache", "Could_not_save_cache"},
        {"Æble æsj ø Ø å Å", "Able_asj_o_O_a_A"},
        // A letter written as a base letter with a combining ring folds like the precomposed one.
        {QStringLiteral("A\u030Angstr\u00F8m a\u030A"), "Angstrom_a"},
        {QStringLiteral("\u212B"), "A"}, // the angstrom sign is the same letter
        {"a.b?c=d e\nf", "a_b_c_d_e_f"},
        {"..  ..", "______"}, // runs are not merged
        {"-_:/", "-_:/"},
        {QStringLiteral("café über 42 \u0661\u0662"), QStringLiteral("café_über_42_\u0661\u0662")},
        {QStringLiteral("e\u0301"), QStringLiteral("e\u0301")}, // combining marks are word characters
        {QStringLiteral("ok \U0001F44D!"), "ok___"},            // one "_" for each character, also outside the BMP
        {"Error Domain=NSURLErrorDomain Code=-1009 \"offline\"", "Error_Domain_NSURLErrorDomain_Code_-1009__offline_"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sanitised(c.input), c.expected) << c.input.toStdString();
}

TEST(ErrorMessageSanitizer, KeepsTheFirst250UserPerceivedCharacters)
{
    EXPECT_EQ(sanitised(QString(300, QLatin1Char('x'))), QString(250, QLatin1Char('x')));
    EXPECT_EQ(sanitised(QString(250, QLatin1Char('x'))), QString(250, QLatin1Char('x')));
    EXPECT_EQ(sanitised(QString(249, QLatin1Char('x'))), QString(249, QLatin1Char('x')));

    // Counted as the user sees them: "e" with a combining accent is one character of two code units.
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(sanitised(accented.repeated(260)), accented.repeated(250));

    // Cut before folding: the 251st character is an "Æ" that never appears.
    EXPECT_EQ(sanitised(QString(250, QLatin1Char('y')) + QStringLiteral("Æ")), QString(250, QLatin1Char('y')));
    // A decomposed "Å" at the cut stays one character and folds to one "A".
    EXPECT_EQ(sanitised(QString(249, QLatin1Char('z')) + QStringLiteral("A\u030A") + QStringLiteral("zz")),
              QString(249, QLatin1Char('z')) + QLatin1Char('A'));
}
