#pragma once

#include <QString>

#include <functional>
#include <vector>

class QMessageBox;
class QWidget;

namespace platform {

class ViewController;

// An alert with a title, a message and buttons; a button closes it and then runs its handler (an
// action without one only closes it). Escape and the window's close give the answer that cancels,
// where it has one: the Cancel-styled action, or else an action that only closes it. Its box is
// drawn from the first frame it shows in (drawFirstFrame), also on a display without a window
// manager, and shows centred on the window it is presented over (CentredOnParentWindow); while it
// is open, the keys that a window it blocks is given go on to it (KeyboardToTheModalWindow).
class Alert {
public:
    enum class ActionStyle { Default, Cancel, Destructive };
    struct Action {
        QString title;
        ActionStyle style = ActionStyle::Default;
        std::function<void()> handler;
    };

    Alert(QString title, QString message);

    void addAction(Action action);
    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    const std::vector<Action> &actions() const { return m_actions; }

    // Shows the alert window-modal over `parent` (or application-modal without one) and returns at
    // once. The box deletes itself when closed.
    QMessageBox *present(QWidget *parent) const;
    // Shows the alert window-modal over `controller`'s screen and returns at once: the alert
    // belongs to the screen and is on screen exactly while the screen's view is. A screen that is
    // not on screen yet (one that asks while its view loads, before it is in a window) shows it
    // once its view is; a screen covered by another (pushed or presented over it) hides it until
    // it comes back; the alert goes when the screen goes (closed, popped, dismissed or destroyed,
    // the controller deletes its view, and the alert with it). The box deletes itself when closed.
    QMessageBox *present(ViewController *controller) const;

private:
    QMessageBox *makeBox(QWidget *parent) const;

    QString m_title;
    QString m_message;
    std::vector<Action> m_actions;
};

} // namespace platform
