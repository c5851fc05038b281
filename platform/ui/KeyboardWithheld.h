#pragma once

#include <QObject>

class QWidget;

namespace platform {

// A part of a window that is drawn but is not what the customer works with takes no key: the
// screens under one presented over them (the window withholds them), a carousel's card that is not
// wholly in view (its collection view does). Tab and Backtab pass such a part by (nextInWindow, which
// `platform::Window` moves the keys by), and the keys never stay in it: a part withheld while it has
// them, or one that gets them otherwise (a click on a neighbour card's edge, a screen behind that
// focuses its own field), hands them to its window itself, which holds them until the customer
// takes a control, as it does when a screen opens. Main thread.
class KeyboardWithheld : public QObject {
    Q_OBJECT
public:
    // Marks `part` (and everything in it) as taking no key, or as taking them again.
    static void withhold(QWidget *part, bool withheld);
    // Whether `widget`, or a parent of it in its window, is withheld.
    static bool isWithheld(const QWidget *widget);
    // Where Tab (`next`) or Backtab moves the keys in `window`: the next control in its focus chain
    // that takes them by Tab and is not withheld; none when there is none but the one with them.
    static QWidget *nextInWindow(QWidget *window, bool next);

private:
    KeyboardWithheld();
    void focusChanged(QWidget *now);
};

} // namespace platform
