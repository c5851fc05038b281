#include "platform/ui/Window.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardWithheld.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QPalette>
#include <QShowEvent>

#include <algorithm>

namespace platform {

Window::Window(QWidget *parent)
    : QWidget(parent)
{
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_keyboard = new Keyboard(this);
    // The window holds focus itself until the customer taps a field: a phone opens a screen
    // without a keyboard, where the desktop would focus the first field. Tab passes it by, as it
    // shows nothing: it goes from control to control.
    setFocusPolicy(Qt::ClickFocus);
    m_keysMoved = connect(qApp, &QApplication::focusChanged, this, &Window::keysMoved);
}

Window::~Window()
{
    // The keys leave the window's widgets as they go, after this part of it has gone.
    disconnect(m_keysMoved);
    // No keyboard notifications while the screens go; then the root goes, while the window's
    // widgets still stand.
    delete m_keyboard;
    m_keyboard = nullptr;
    m_root.reset();
}

void Window::setRootViewController(std::unique_ptr<ViewController> controller)
{
    if (m_root && m_visible) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
    m_root = std::move(controller);
    if (!m_root || !m_visible)
        return; // the view loads when the window shows, as the platform's makeKeyAndVisible
    installRootView();
    m_root->beginAppearanceTransition(true, false);
    m_root->endAppearanceTransition();
}

void Window::installRootView()
{
    QWidget *view = m_root->view();
    if (view->parentWidget() == this)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->lower();
}

ViewController *Window::topViewController() const
{
    ViewController *top = m_root.get();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

Window *Window::forWidget(const QWidget *widget)
{
    return widget ? qobject_cast<Window *>(widget->window()) : nullptr;
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_visible)
        return;
    m_visible = true;
    if (m_root)
        installRootView();
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    if (ViewController *top = topViewController()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_visible || event->spontaneous())
        return;
    m_visible = false;
    if (ViewController *top = topViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}

bool Window::focusNextPrevChild(bool next)
{
    QWidget *to = KeyboardWithheld::nextInWindow(this, next);
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Window::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The application reports the move itself right after (keysMoved), with the control it left.
    m_clickTakesTheKeys = event->reason() == Qt::MouseFocusReason;
}

void Window::keysMoved(QWidget *from, QWidget *to)
{
    if (to == this) {
        if (m_clickTakesTheKeys && from && isAncestorOf(from))
            m_keysBeforeTheClick = from;
        m_clickTakesTheKeys = false;
    } else if (to && to->window() == this) {
        m_keysBeforeTheClick = nullptr;
    }
}

void Window::keysToTheTopScreen()
{
    ViewController *top = m_root.get();
    while (top && top->presentedViewController() && !top->presentedViewController()->isBeingDismissed())
        top = top->presentedViewController();
    std::erase_if(m_keysUnderCover, [](const auto &covered) { return !covered.first; });
    const auto coveredAt = [this](QWidget *view) {
        return std::find_if(m_keysUnderCover.begin(), m_keysUnderCover.end(), [view](const auto &covered) { return covered.first == view; });
    };
    // The screens covered now first, so that the keys have left them before the top one has its back.
    for (ViewController *screen = m_root.get(); screen; screen = screen->presentedViewController()) {
        QWidget *view = screen->viewIfLoaded();
        if (screen == top || !view || coveredAt(view) != m_keysUnderCover.end())
            continue;
        // The control with the keys, or the one that the click that presents the screen took them from.
        QWidget *focused = focusWidget() && focusWidget() != this ? focusWidget() : m_keysBeforeTheClick.data();
        m_keysUnderCover.emplace_back(view, view->isAncestorOf(focused) ? focused : nullptr);
        KeyboardWithheld::withhold(view, true);
    }
    QWidget *view = top ? top->viewIfLoaded() : nullptr;
    const auto known = coveredAt(view);
    if (!view || known == m_keysUnderCover.end())
        return;
    const QPointer<QWidget> had = known->second;
    m_keysUnderCover.erase(known);
    KeyboardWithheld::withhold(view, false);
    // Back where they were, unless the customer has taken a control meanwhile.
    QWidget *focused = focusWidget();
    if (had && (!focused || focused == this) && view->isAncestorOf(had) && had->isVisibleTo(this) && had->isEnabled()
        && !KeyboardWithheld::isWithheld(had))
        had->setFocus(Qt::OtherFocusReason);
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void Window::addPresentedView(QWidget *view)
{
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    if (m_keyboard)
        emit m_keyboard->visibilityChanged(m_keyboard->isVisible()); // keeps the keyboard panel on top
}

void Window::layoutViews()
{
    for (ViewController *controller = m_root.get(); controller; controller = controller->presentedViewController()) {
        if (QWidget *view = controller->viewIfLoaded())
            view->setGeometry(QRect(view->x(), view->y(), width(), height()));
    }
}

} // namespace platform
