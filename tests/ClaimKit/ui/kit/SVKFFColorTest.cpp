/*
 * Checks the palette's fixed colours and the converter that turns hex text into a colour. The
 * converter tests separate two kinds of bad input: text that is not six characters long after
 * trimming gives grey, while six characters that do not read fully as hex give whatever was read
 * before the scan stopped. That difference also decides whether the requested alpha is kept.
 */
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <gtest/gtest.h>

#include <functional>

using ck::SVKFFColor;

namespace {

// Lets a whole colour be compared in one expectation; the stream operator below makes a failure
// print readable numbers.
struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Drops the alpha, which has tests of its own.
Rgb rgbOf(const QColor &color) { return {color.red(), color.green(), color.blue()}; }

std::ostream &operator<<(std::ostream &out, const Rgb &rgb)
{
    return out << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

const Rgb grey{128, 128, 128};

} // namespace

TEST(SVKFFColor, EveryAccessorGivesItsHexValueOpaque)
{
    // Wrapped in lambdas so that each accessor is called without an argument, including those that
    // can also take an alpha.
    const std::vector<std::pair<const char *, std::function<QColor()>>> accessors{
        {"fffffa", [] { return SVKFFColor::offWhite(); }},  {"ffffff", [] { return SVKFFColor::white(); }},
        {"061c26", [] { return SVKFFColor::darkText(); }},  {"253746", [] { return SVKFFColor::darkBlue(); }},
        {"e1e1e1", [] { return SVKFFColor::lightGrey(); }}, {"fdd274", [] { return SVKFFColor::yellow(); }},
        {"a9c2ad", [] { return SVKFFColor::green(); }},     {"d92c27", [] { return SVKFFColor::alertRed(); }},
        {"b6d1e2", [] { return SVKFFColor::lightBlue(); }},
    };
    for (const auto &[hex, accessor] : accessors) {
        const QColor color = accessor();
        // QColor::name() gives lower-case "#rrggbb" without the alpha, so the opacity needs its
        // own check.
        EXPECT_EQ(color.name(), QStringLiteral("#") + QLatin1String(hex)) << hex;
        EXPECT_DOUBLE_EQ(color.alphaF(), 1.0) << hex;
    }
}

TEST(SVKFFColor, AccessorsWithAlphaKeepTheAlpha)
{
    EXPECT_EQ(SVKFFColor::alertRed(0.5).name(), QStringLiteral("#d92c27"));
    // QColor stores its channels as 16-bit integers, so 0.5 comes back very slightly off and needs
    // a tolerance.
    EXPECT_NEAR(SVKFFColor::alertRed(0.5).alphaF(), 0.5, 1e-4);
    EXPECT_NEAR(SVKFFColor::darkText(0.25).alphaF(), 0.25, 1e-4);
    EXPECT_NEAR(SVKFFColor::lightBlue(0.7).alphaF(), 0.7, 1e-4);
}

// "a9c2ad" splits into a9 = 10*16+9 = 169, c2 = 194 and ad = 173. A shorter read fills from the
// low end: AB12 is 0x00AB12, so red is 0, green 0xAB and blue 0x12.
TEST(SVKFFColor, ConverterReadsLikeThePlatformScanner)
{
    const struct {
        const char *text;
        Rgb expected;
    } cases[] = {
        {" #a9c2ad\n", {169, 194, 173}},
        {"a9c2ad", {169, 194, 173}},
        {"A9C2AD", {169, 194, 173}},
        {"##a9c2ad", grey},           // one "#" dropped, seven characters left
        {"#fff", grey},               // the short form is not read
        {"", grey},
        {"a9c2ad1", grey},            // seven digits
        {"AB12G0", {0, 0xAB, 0x12}},  // the scanner stops at G and reads AB12 only
        {"GGGGGG", {0, 0, 0}},        // nothing read: black
        {"0x12ab", {0, 0x12, 0xAB}},  // upper-cased to 0X12AB and read with its prefix
        {"a\u0301bcdef", {0, 0, 0xA}}, // "a" and its accent are one character: six, read up to the accent
    };
    for (const auto &c : cases)
        EXPECT_EQ(rgbOf(SVKFFColor::color(QString::fromUtf8(c.text), 1)), c.expected) << c.text;
}

TEST(SVKFFColor, GreyIgnoresTheAlphaAndAReadColourKeepsIt)
{
    // Four characters, so the fallback grey is returned opaque; the six G's below count as a
    // colour that was read, black, and keep their 0.3.
    EXPECT_DOUBLE_EQ(SVKFFColor::color(QStringLiteral("nope"), 0.3).alphaF(), 1.0);
    EXPECT_NEAR(SVKFFColor::color(QStringLiteral("GGGGGG"), 0.3).alphaF(), 0.3, 1e-4);
}
