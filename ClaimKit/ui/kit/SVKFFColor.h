#pragma once

#include <QColor>
#include <QString>

namespace ck {

// The framework's fixed colours. Every screen takes its colours from here; each accessor converts
// its hexadecimal text anew, nothing is cached.
class SVKFFColor {
public:
    SVKFFColor() = delete;

    static QColor offWhite();
    static QColor white();
    static QColor darkText(qreal alpha = 1);
    // Titles of bordered buttons and of the chat's answer buttons (also spelled "slate blue").
    static QColor darkBlue();
    static QColor lightGrey();
    static QColor yellow();
    static QColor green();
    static QColor alertRed(qreal alpha = 1);
    static QColor lightBlue(qreal alpha = 1);

    // A six-digit hexadecimal text ("a9c2ad", "#A9C2AD", blanks around it allowed) as a colour with
    // the given alpha. Never fails: text of another length gives the platform's plain grey (opaque,
    // the alpha ignored); reading stops at the first character that is no hexadecimal digit.
    static QColor color(const QString &hex, qreal alpha);

    // The platform's plain grey (white level 0.5), the converter's answer to unreadable text.
    static QColor systemGrey(qreal alpha = 1);
    static QColor black(qreal alpha = 1);
};

} // namespace ck
