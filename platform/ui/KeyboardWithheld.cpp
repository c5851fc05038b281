#include "platform/ui/KeyboardWithheld.h"

#include <QApplication>
#include <QStyleHints>
#include <QWidget>

namespace platform {

namespace {
const char *const kWithheldProperty = "platformKeyboardWithheld";

QWidget *deepestFocusProxy(QWidget *widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The keys go to the window itself when `part` holds them.
void takeKeysFrom(QWidget *part)
{
    QWidget *window = part->window();
    QWidget *focused = window->focusWidget();
    if (window != part && focused && (focused == part || part->isAncestorOf(focused)))
        window->setFocus(Qt::OtherFocusReason);
}
} // namespace

KeyboardWithheld::KeyboardWithheld() : QObject(qApp)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

void KeyboardWithheld::withhold(QWidget *part, bool withheld)
{
    if (!part || part->property(kWithheldProperty).toBool() == withheld)
        return;
    // Once per application, with the first part withheld.
    if (withheld && !qApp->findChild<KeyboardWithheld *>(QString(), Qt::FindDirectChildrenOnly))
        new KeyboardWithheld;
    part->setProperty(kWithheldProperty, withheld);
    if (withheld)
        takeKeysFrom(part);
}

bool KeyboardWithheld::isWithheld(const QWidget *widget)
{
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (widget->property(kWithheldProperty).toBool())
            return true;
    }
    return false;
}

QWidget *KeyboardWithheld::nextInWindow(QWidget *window, bool next)
{
    // Tab reaches every control that takes the keys by Tab, or only those that take them by Tab and
    // click, as the desktop says.
    const Qt::FocusPolicy needed = QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
                                       ? Qt::TabFocus
                                       : Qt::StrongFocus;
    QWidget *from = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget *test = next ? from->nextInFocusChain() : from->previousInFocusChain(); test && test != from;
         test = next ? test->nextInFocusChain() : test->previousInFocusChain()) {
        QWidget *proxy = deepestFocusProxy(test);
        // A compound widget whose keys go to a part of it is reached as that part (and the other way
        // round going back), so that Tab never circles between the two.
        const bool composite = proxy != test && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy));
        if (proxy->isEnabled() && (proxy->focusPolicy() & needed) == needed && !composite && proxy != from
            && test->window() == window && test->isVisibleTo(window) && test->isEnabled() && !isWithheld(test)
            && !isWithheld(proxy))
            return test;
    }
    return nullptr;
}

void KeyboardWithheld::focusChanged(QWidget *now)
{
    if (now && isWithheld(now))
        takeKeysFrom(now);
}

} // namespace platform
