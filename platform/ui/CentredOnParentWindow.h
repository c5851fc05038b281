#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

namespace platform {

// Keeps a small window of its own (an alert, a settings page) centred on the window its parent
// widget is in, as a phone shows such things over the app, whatever the desktop's window manager
// would do with it: it is placed there as it shows (once it has the size its show event gives it,
// before it maps), placed back when the window manager puts it elsewhere as it maps it, and it
// follows the window it belongs to when that one moves or changes size (placed by the window
// manager after the small window opened, or moved by the customer). Once the display shows it
// where it belongs, it is the customer's to move. A window without a parent widget is left where
// the desktop puts it. Main thread.
class CentredOnParentWindow : public QObject {
    Q_OBJECT
public:
    // Keeps `window` centred from its next show on; once per window (later calls do nothing).
    static void keep(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CentredOnParentWindow(QWidget *window);
    QWidget *owner();
    // Where the window's contents belong, or none without an owner on screen.
    std::optional<QRect> centred();
    void place();
    // While the window maps: places it back where it belongs until the display shows it there.
    void settle();

    QWidget *m_window;
    QPointer<QWidget> m_owner;
    bool m_watchingNativeWindow = false;
    // From the show until the display shows the window where it belongs.
    bool m_mapping = false;
    // The times the window was placed back while mapping: a window manager that keeps it elsewhere
    // is let be.
    int m_placedBack = 0;
};

} // namespace platform
