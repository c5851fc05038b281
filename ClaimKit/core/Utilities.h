#pragma once

#include <QLocale>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <limits>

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

struct NumberFormatter {
    static DecimalFormatter decimalFormatter() { return DecimalFormatter(); }
};

} // namespace ck
