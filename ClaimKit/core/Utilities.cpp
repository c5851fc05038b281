/*
 * Small stand-alone helpers for delayed work, chat typing times, placeholder text, bundled images
 * and decimal text; they share no state and can be called in any order.
 */
#include "ClaimKit/core/Utilities.h"

#include "ClaimKit/core/FrameworkBundle.h"

#include <platform/dispatch/Dispatch.h>

#include <QStringList>

#include <cmath>

namespace ck {

void Dispatch::after(double seconds, std::function<void()> closure, std::function<void()> completion)
{
    // Both callables move into the closure handed to the main queue. Either may be empty, and
    // calling an empty std::function would throw.
    platform::MainQueue::after(seconds, [closure = std::move(closure), completion = std::move(completion)] {
        if (closure)
            closure();
        if (completion)
            completion();
    });
}

double typingDuration(const QString &text, double maxDuration)
{
    QString spaced = text;
    spaced.replace(u'\n', u' ');
    // Only spaces and line breaks part words, and a run of them counts once: 53 words give 53 /
    // 636 * 60 = 5 seconds, empty text gives 0.
    const auto words = double(spaced.split(u' ', Qt::SkipEmptyParts).size());
    const double duration = words / 636.0 * 60.0;
    return duration > maxDuration ? maxDuration : duration;
}

QString replacingPlaceholders(const QString &text, const QList<QPair<QString, QString>> &replacements)
{
    QString result = text;
    for (const auto &[placeholder, value] : replacements) {
        // An empty search string would match between all characters. Later pairs also search the
        // values put in by earlier ones.
        if (!placeholder.isEmpty())
            result.replace(placeholder, value, Qt::CaseSensitive);
    }
    return result;
}

std::optional<QImage> imageInFrameworkWithNamed(const QString &name)
{
    const QString candidates[][2] = {{name, "png"}, {name + "@2x", "png"}, {name, "jpg"}, {name, "svg"}};
    for (const auto &candidate : candidates) {
        if (const auto path = frameworkBundle().pathForResource(candidate[0], candidate[1])) {
            QImage image(*path);
            // A file that is found but does not decode passes the turn to the next candidate.
            if (!image.isNull())
                return image;
        }
    }
    return std::nullopt;
}

DecimalFormatter::DecimalFormatter() : locale(QStringLiteral("nb_NO")) {}

QString DecimalFormatter::string(double value) const
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', maximumFractionDigits);
    const QString decimal = locale.decimalPoint();
    // Trailing fraction zeros go, as with a number formatter's maximum fraction digits.
    if (text.contains(decimal)) {
        // Done only behind a decimal sign: 3.0 goes from "3,0" to "3," to "3", while a plain "10"
        // keeps its zero.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    const qsizetype start = text.startsWith(locale.negativeSign()) ? locale.negativeSign().size() : 0;
    qsizetype integerDigits = text.indexOf(decimal);
    integerDigits = (integerDigits < 0 ? text.size() : integerDigits) - start;
    // Zeros go in after a minus sign: with a minimum of 2, "3" becomes "03" and the sign stays in
    // front.
    while (integerDigits < minimumIntegerDigits) {
        text.insert(start, locale.zeroDigit());
        ++integerDigits;
    }
    return text;
}

} // namespace ck
