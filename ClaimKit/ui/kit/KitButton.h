#pragma once

#include <QAbstractButton>
#include <QColor>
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMap<ControlState, QColor> m_titleColors;
};

} // namespace ck
