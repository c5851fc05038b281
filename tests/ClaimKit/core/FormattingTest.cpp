/*
 * Pins the exact text that the date, number, placeholder and header helpers return, and the order
 * in which delayed closures run. Results are compared with literals, so a changed pattern,
 * rounding rule or separator fails here. The date test changes the process-wide default locale on
 * its way and sets the system locale again before it moves on to the byte-buffer checks.
 */
#include "QtPrinters.h"

#include <ClaimKit/core/DateFormatter.h>
#include <ClaimKit/core/DefaultHTTPHeaders.h>
#include <ClaimKit/core/Utilities.h>

#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ck;

TEST(DateFormatter, PatternsLocalesAndZones)
{
    const QDateTime afternoon(QDate(2026, 3, 9), QTime(14, 7), QTimeZone("Europe/Oslo"));
    auto server = DateFormatter::serverDateFormatter();
    auto other = DateFormatter::serverDateFormatter();
    server.setTimeZone(QTimeZone("Europe/Oslo"));
    other.setTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(server.string(afternoon), "2026-03-09");
    // Two formatters are independent: the other one's zone did not reach this one.
    const QDateTime justAfterMidnight(QDate(2026, 3, 10), QTime(0, 5), QTimeZone("Europe/Oslo"));
    // One instant, two calendar days: 00:05 on the 10th in Oslo is 23:05 UTC on the 9th, which is
    // 19:05 on the 9th in New York.
    EXPECT_EQ(server.string(justAfterMidnight), "2026-03-10");
    EXPECT_EQ(other.string(justAfterMidnight), "2026-03-09");

    auto time = DateFormatter::timeFormatter();
    time.setTimeZone(QTimeZone("Europe/Oslo"));
    EXPECT_EQ(time.string(afternoon), "14:07");
    EXPECT_EQ(time.string(QDateTime(QDate(2026, 3, 9), QTime(9, 5), QTimeZone("Europe/Oslo"))), "09:05");

    auto shown = DateFormatter::dayMonthYearFormatter();
    shown.setTimeZone(QTimeZone("Europe/Oslo"));
    EXPECT_EQ(shown.string(afternoon), "09.03.2026");

    auto longDate = DateFormatter::longNorwegianDateFormatter();
    longDate.setTimeZone(QTimeZone("Europe/Oslo"));
    // The formatter already exists when the default becomes US English, so "mars" must come from a
    // locale of its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(longDate.string(afternoon), "09. mars 2026");
    // A device locale with digits of its own: what the back end gets keeps ASCII digits.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(server.string(afternoon), "2026-03-09");
    EXPECT_EQ(time.string(afternoon), "14:07");
    EXPECT_EQ(server.date("2026-03-09").date(), QDate(2026, 3, 9));
    QLocale::setDefault(QLocale::system());

    QByteArray buffer("ab");
    appendString(buffer, "");
    EXPECT_EQ(buffer, "ab");
    appendString(buffer, QStringLiteral("æøå"));
    // The buffer holds UTF-8: each of the three letters takes two bytes, so 2 + 3 * 2 = 8.
    EXPECT_EQ(buffer.size(), 8);
}

TEST(Utilities, TypingDurationPlaceholdersAndDecimals)
{
    EXPECT_EQ(typingDuration(""), 0);
    EXPECT_EQ(typingDuration("   "), 0);
    // The result is words / 636 * 60, and a line break parts words just as a space does.
    EXPECT_DOUBLE_EQ(typingDuration("to\nord"), 2 / 636.0 * 60);
    EXPECT_DOUBLE_EQ(typingDuration(" to  ord "), 2 / 636.0 * 60);
    QStringList words;
    for (int i = 0; i < 636; ++i)
        words << "ord";
    EXPECT_DOUBLE_EQ(typingDuration(words.join(' ')), 60);
    // 53 words alone would give 53 / 636 * 60 = 5; the second argument caps that at 2.
    EXPECT_DOUBLE_EQ(typingDuration(words.mid(0, 53).join(' '), 2), 2);

    EXPECT_EQ(replacingPlaceholders("Hei {name}", {}), "Hei {name}");
    EXPECT_EQ(replacingPlaceholders("{x}-{x}-{x} {y}", {{"{x}", "1"}}), "1-1-1 {y}");
    // Replacements work on the running text: "{a}" becomes "{b}", which the next pair turns into
    // "B".
    EXPECT_EQ(replacingPlaceholders("{a}", {{"{a}", "{b}"}, {"{b}", "B"}}), "B");

    EXPECT_FALSE(imageInFrameworkWithNamed("finnes-ikke"));

    const auto formatter = NumberFormatter::decimalFormatter();
    EXPECT_EQ(formatter.string(0.46), "0,5");
    EXPECT_EQ(formatter.string(12.0), "12");
    EXPECT_EQ(formatter.string(1234.56), "1234,6");
    // At most one decimal is kept and a zero decimal is dropped, so 0.04 rounds to a bare "0".
    EXPECT_EQ(formatter.string(0.04), "0");
}

TEST(Utilities, DispatchAfterRunsClosureThenCompletionOnMain)
{
    QStringList order;
    Dispatch::after(0.01, [&] { order << "closure"; }, [&] { order << "completion"; });
    Dispatch::after(0.01, [&] { order << "alone"; });
    EXPECT_TRUE(order.isEmpty());
    // The closures hold a reference to the local list, so all three entries must be in before the
    // test returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList{"closure", "completion", "alone"}));
}

TEST(DefaultHTTPHeaders, LanguagesAndUserAgent)
{
    EXPECT_EQ(acceptLanguage({"nb-NO", "en-NO"}), "nb-NO;q=1.0, en-NO;q=0.9");
    EXPECT_EQ(acceptLanguage({"nb"}), "nb;q=1.0");
    // The weight falls by 0.1 per language and the list stops after six, so "g" is left out.
    EXPECT_EQ(acceptLanguage({"a", "b", "c", "d", "e", "f", "g"}), "a;q=1.0, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
    EXPECT_EQ(acceptLanguage({}), "");
    EXPECT_EQ(userAgent("Solvarkin", "3.2", "", "12"), "Solvarkin/3.2 (Unknown; iOS 12)");
    EXPECT_EQ(userAgent(QStringLiteral("Sølvarkin"), "1", "7", QStringLiteral("Δ")), "Solvarkin/1 (7; iOS D)");
    // Letters with a Latin counterpart are converted, as above; the snowman has none and is
    // dropped.
    EXPECT_EQ(userAgent(QStringLiteral("App\u2603"), "1", "7", "x"), "App/1 (7; iOS x)");
    const auto headers = defaultHTTPHeaders();
    EXPECT_EQ(headers.value("Accept-Encoding"), "gzip;q=1.0, compress;q=0.5");
    EXPECT_TRUE(headers.contains("Accept-Language"));
    EXPECT_TRUE(headers.value("User-Agent").contains("; iOS "));
}
