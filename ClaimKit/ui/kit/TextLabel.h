#pragma once

#include <QString>
#include <QWidget>

namespace ck {

// A label of many lines that wraps and draws its text exactly as TextMeasurer measures it, so the
// chat's measured row heights fit their text. Colour: the palette's window text.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TextLabel(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // Unset (the default): each line starts on the side its writing direction starts from.
    // Qt::AlignRight or Qt::AlignLeft puts every line against that edge, whatever the direction.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment;
};

} // namespace ck
