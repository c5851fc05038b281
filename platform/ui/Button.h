#pragma once

#include <QAbstractButton>
#include <QColor>

namespace platform {

// A flat phone button: a title in a colour over an optional background with an optional border
// and rounded corners; darker while pressed, the disabled title colour while disabled. Screens
// style it from their design kit.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget *parent = nullptr);
    explicit Button(const QString &title, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title) { setText(title); }
    void setTitleColor(const QColor &color);
    void setDisabledTitleColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_border; }
    void setBorderWidth(qreal width);
    qreal borderWidth() const { return m_borderWidth; }
    void setCornerRadius(qreal radius);
    void setContentPadding(const QMargins &padding);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_title;
    QColor m_disabledTitle;
    QColor m_background;
    QColor m_border;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    QMargins m_padding{16, 10, 16, 10};
};

} // namespace platform
