/*
 * Turns hexadecimal texts into colours. The named colours pass a fixed text to the converter,
 * which trims and uppercases it, drops one "#", insists on six characters, scans the digits into a
 * number and splits that into red, green and blue. Grey and black skip the converter and are set
 * from their levels.
 */
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QTextBoundaryFinder>

namespace ck {

namespace {

// User-perceived characters, as the phone counts a string's length.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and returns -1 past the end, so each step that succeeds closes one
    // character; empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

int hexDigit(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Reads like the platform's hexadecimal scanner: an optional "0X" prefix, then digits up to the
// first other character; what is not read counts as nothing.
quint32 scanHex(const QString &text)
{
    qsizetype position = 0;
    // The prefix is skipped only when a digit follows it. "0XA9C2" has six characters and reads as
    // 0xA9C2: red 0, green 0xA9, blue 0xC2.
    if (text.size() > 2 && text.startsWith(QLatin1String("0X")) && hexDigit(text.at(2)) >= 0)
        position = 2;
    quint32 value = 0;
    for (; position < text.size(); ++position) {
        const int digit = hexDigit(text.at(position));
        if (digit < 0)
            break;
        // The caller's length check leaves at most six digits, or 24 bits, so this cannot
        // overflow. Digits read before a stop stay in the low bits: "12G456" gives 0x12, which is
        // blue 18 with no red or green.
        value = value * 16 + quint32(digit);
    }
    return value;
}

} // namespace

QColor SVKFFColor::offWhite() { return color(QStringLiteral("fffffa"), 1); }
QColor SVKFFColor::white() { return color(QStringLiteral("ffffff"), 1); }
QColor SVKFFColor::darkText(qreal alpha) { return color(QStringLiteral("061c26"), alpha); }
QColor SVKFFColor::darkBlue() { return color(QStringLiteral("253746"), 1); }
QColor SVKFFColor::lightGrey() { return color(QStringLiteral("e1e1e1"), 1); }
QColor SVKFFColor::yellow() { return color(QStringLiteral("fdd274"), 1); }
QColor SVKFFColor::green() { return color(QStringLiteral("a9c2ad"), 1); }
QColor SVKFFColor::alertRed(qreal alpha) { return color(QStringLiteral("d92c27"), alpha); }
QColor SVKFFColor::lightBlue(qreal alpha) { return color(QStringLiteral("b6d1e2"), alpha); }

QColor SVKFFColor::color(const QString &hex, qreal alpha)
{
    QString text = hex.trimmed().toUpper();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // Checked after the "#" is gone, so "#A9C2AD" counts six. Only one "#" is dropped: "##A9C2AD"
    // still counts seven and turns grey.
    if (graphemeCount(text) != 6)
        return systemGrey();
    const quint32 value = scanHex(text);
    // For "fdd274" the shifts and masks give 253, 210 and 116, each divided by 255 to reach the 0
    // to 1 range.
    return QColor::fromRgbF(float(((value >> 16) & 0xff) / 255.0), float(((value >> 8) & 0xff) / 255.0),
                            float((value & 0xff) / 255.0), float(alpha));
}

QColor SVKFFColor::systemGrey(qreal alpha) { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, float(alpha)); }

QColor SVKFFColor::black(qreal alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

} // namespace ck
