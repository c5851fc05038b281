#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMap>

namespace ck {

// A button that draws itself as the phone's plain button: its background colour, its title centred
// in its font, the title colour of its state. The kit's buttons derive from it.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class ControlState { Normal, Highlighted, Disabled };

    explicit KitButton(QWidget *parent = nullptr);

    // A state without a colour of its own shows the normal state's.
    void setTitleColor(const QColor &color, ControlState state);
    QColor titleColor(ControlState state) const;
    bool hasOwnTitleColor(ControlState state) const { return m_titleColors.contains(state); }
    ControlState currentState() const;

    // Off: a title wider than the button is cut off with an ellipsis, as the platform's button
    // does. On: the title's font shrinks until the whole title fits the button's width.
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    // The font the title is drawn in at the button's current width.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF titleArea() const;

    QMap<ControlState, QColor> m_titleColors;
    bool m_adjustsFontSizeToFitWidth = false;
};

} // namespace ck
