#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMap>

namespace platform {

// A flat phone button: a title in a colour over an optional background with an optional border
// and rounded corners; darker while pressed, the disabled title colour while disabled. Screens
// style it from their design kit. It takes no keyboard focus unless a screen gives it a focus
// policy; while it has the focus it shows it as the desktop's buttons do, and Return, Enter and
// Space press it (ButtonKeyboard.h).
//
// The title wraps over the lines the button holds, or (setWrapsTitle(false)) stays on one line,
// cut off with "…" or, with adjustsFontSizeToFitWidth, drawn in a font shrunk until it fits.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    enum class ControlState { Normal, Highlighted, Disabled };

    explicit Button(QWidget *parent = nullptr);
    explicit Button(const QString &title, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title) { setText(title); }

    // A button starts with the tint for the normal state and grey for the disabled state; a state
    // without a colour of its own shows the normal state's. While pressed, a button without a
    // highlighted colour or background fades its title unless told not to.
    void setTitleColor(const QColor &color, ControlState state = ControlState::Normal);
    QColor titleColor(ControlState state) const;
    bool hasOwnTitleColor(ControlState state) const { return m_titleColors.contains(state); }
    // Drops the colours of every state: the normal state then shows the palette's button text.
    void clearTitleColors();
    void setDisabledTitleColor(const QColor &color) { setTitleColor(color, ControlState::Disabled); }
    void setFadesTitleWhenPressed(bool fades);
    ControlState currentState() const;

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_border; }
    void setBorderWidth(qreal width);
    qreal borderWidth() const { return m_borderWidth; }
    void setCornerRadius(qreal radius);
    // Room between the edges and the title.
    void setContentPadding(const QMargins &padding);
    // The natural height is at least this (0: the title's and the padding's).
    void setMinimumContentHeight(int height);

    void setWrapsTitle(bool wraps);
    bool wrapsTitle() const { return m_wrapsTitle; }
    // One-line titles only: the title's font shrinks, down to minimumFontSize, until the whole
    // title fits the width inside the padding.
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setMinimumFontSize(qreal size);
    // The font the title is drawn in at the button's current width.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QMap<ControlState, QColor> m_titleColors;
    QColor m_background;
    QColor m_border;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    QMargins m_padding{16, 10, 16, 10};
    int m_minimumContentHeight = 0;
    qreal m_minimumFontSize = 1;
    bool m_fadesTitleWhenPressed = true;
    bool m_wrapsTitle = true;
    bool m_adjustsFontSizeToFitWidth = false;
};

} // namespace platform
