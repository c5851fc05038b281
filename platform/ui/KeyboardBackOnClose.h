#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

// Gives the keyboard back to the window under a small window of its own (an alert, a settings page)
// when the small window closes with it: to the window its parent widget is in, or to what is open
// over that one still (bringToFront's choice). A window manager does so by itself; without one (a
// kiosk, a bare X server) the display would give the keys to no window at all, and the app's window
// would take none until clicked. A window without a parent widget is left alone. Main thread.
class KeyboardBackOnClose : public QObject {
    Q_OBJECT
public:
    // Once per window (later calls do nothing).
    static void keep(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardBackOnClose(QWidget *window);

    QWidget *m_window;
    // The parent widget it was shown in, while that one lasts.
    QPointer<QWidget> m_parent;
};

} // namespace platform
