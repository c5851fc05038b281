#pragma once

#include <QString>

#include <optional>

namespace ck {

// A number the customer typed into a calculator's number column: an amount in kroner and øre (or
// another decimal quantity) held as one integer of hundredths, so nothing is ever rounded through
// a binary fraction. Read the way a Norwegian customer writes it: a comma or a point before at most
// two decimals, blanks between groups of three digits; never negative; at most twelve digits before
// the decimals. Whole numbers (ages, percentages, counts) take no decimals at all.
class CalculatorAmount {
public:
    enum class Fault { NotANumber, Negative, TooManyDecimals, NotWhole, TooLarge };
    static constexpr int kMaximumDigits = 12;

    // Nothing for an empty text or one that is no such number; `fault` says why.
    static std::optional<CalculatorAmount> parse(const QString &text, Fault *fault = nullptr);
    static std::optional<CalculatorAmount> parseWhole(const QString &text, Fault *fault = nullptr);
    // What the customer is told about a refused number.
    static QString message(Fault fault);
    // The pattern the grid's text cells check number columns with, accepting what parse() accepts.
    static QString decimalPattern();
    static QString wholePattern();

    qint64 hundredths() const { return m_hundredths; }
    // The text the back end gets: digits, and for a decimal number a point and two decimals
    // ("1234.50"); a whole number without decimals ("42").
    QString wireText() const;
    // As shown to a Norwegian customer: "1 234,50 kr" (the nb_NO group separator and decimal comma).
    QString formatted() const;

    friend bool operator==(const CalculatorAmount &, const CalculatorAmount &) = default;

private:
    CalculatorAmount(qint64 hundredths, bool whole) : m_hundredths(hundredths), m_whole(whole) {}
    static std::optional<CalculatorAmount> read(const QString &text, int maximumDecimals, Fault *fault);

    qint64 m_hundredths = 0;
    bool m_whole = false;
};

} // namespace ck
