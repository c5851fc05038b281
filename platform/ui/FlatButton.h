#pragma once

#include <QPushButton>

namespace platform {

// A push button drawn as its title alone (a navigation bar's "Ferdig" or "‹ Tilbake"), which shows
// the keyboard focus as the style marks a focused control once the customer moves the focus with
// the keyboard (the desktop's style draws a flat button's focus with the frame it leaves out), and
// which Return and Enter press while it has the keys, in a dialog or not (ButtonKeyboard.h).
class FlatButton : public QPushButton {
    Q_OBJECT
public:
    explicit FlatButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace platform
