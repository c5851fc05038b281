#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

namespace platform {

// While a modal window (an open question) blocks a window of the app, the blocked window never
// keeps the keys: when the display gives them to it (a click into it, which the modal window holds
// back, or a window manager's activation), they go on to the window that takes them over the modal
// one (keyWindowOver: the question, or what is open over it). Without this the keys would stay where
// no key reaches anything (the toolkit drops the blocked window's input) until the customer clicked
// the question itself. Main thread.
class KeyboardToTheModalWindow : public QObject {
    Q_OBJECT
public:
    // Once per application (later calls do nothing); before the first modal window shows, as the
    // toolkit tells a window that it is blocked as the modal window shows.
    static void keep();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardToTheModalWindow();
    void focusWindowChanged(QWindow *window);
    bool blocked(QWindow *window) const;

    // The windows the toolkit has told that a modal window blocks them, and not yet that it does
    // no longer.
    QList<QPointer<QWindow>> m_blocked;
};

} // namespace platform
