#pragma once

#include <QImage>
#include <QLocale>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace ck {

// Runs `closure` and then `completion` on the main queue after `seconds`.
struct Dispatch {
    static void after(double seconds, std::function<void()> closure, std::function<void()> completion = {});
};

// The typing time of a chat line at 636 words a minute, at most `maxDuration` seconds.
double typingDuration(const QString &text, double maxDuration = std::numeric_limits<double>::infinity());

// Every occurrence of each placeholder (its braces included) replaced, in the order given.
QString replacingPlaceholders(const QString &text, const QList<QPair<QString, QString>> &replacements);

// Norwegian decimals: at most one fraction digit, at least one integer digit ("0,5").
class DecimalFormatter {
public:
    DecimalFormatter();
    QString string(double value) const;

    int maximumFractionDigits = 1;
    int minimumIntegerDigits = 1;
    QLocale locale;
};

// The named image of the framework's bundle ("name.png", "name@2x.png", "name.jpg" or
// "name.svg"), or none.
std::optional<QImage> imageInFrameworkWithNamed(const QString &name);

struct NumberFormatter {
    static DecimalFormatter decimalFormatter() { return DecimalFormatter(); }
};

} // namespace ck
