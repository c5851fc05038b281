#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform {

// The platform's label: text in a font and colour, aligned, on at most numberOfLines lines
// (0: as many as the text needs; the last line that does not fit ends in "…"). Wraps inside
// words too long for a line. Its height for a width comes from TextMeasurer::shared().
// Alignment: Qt::AlignLeft and Qt::AlignRight follow the text's writing direction (a right-to-left
// text set AlignLeft starts at the right edge) unless Qt::AlignAbsolute is given too; the text is
// centred vertically unless Qt::AlignTop or Qt::AlignBottom puts it against that edge.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor &color);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    // One-line labels: a text wider than the label is drawn in a smaller font, down to
    // minimumScaleFactor of its size (then cut off); the label's font stays what it was given.
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    void setMinimumScaleFactor(qreal factor);
    // The font the text is drawn in at the label's current width.
    QFont drawnFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    int m_lines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_minimumScaleFactor = 0;
    bool m_adjustsFontSizeToFitWidth = false;
};

} // namespace platform
