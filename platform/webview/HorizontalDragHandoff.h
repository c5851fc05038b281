#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>

class QMouseEvent;
class QWidget;

namespace platform::web {

// Lets a web view that sits in a horizontally scrolling parent (a carousel of pages) hand the
// horizontal drags that start on its page to that parent, as a phone's web view does inside a
// paging scroll view, while the page keeps its taps, its vertical drags and a text selection
// begun by pressing and holding.
//
// Watches the widgets of `view` that take the engine's mouse input. A press is held back until the
// gesture shows what it is: a release first is a tap, and the page gets the press and the release;
// a move past the drag distance that is more across than up or down, made before the press has
// been held long enough to select, is a horizontal drag, and the press, that move, the moves after
// it and the release go to `view`'s parent widget instead; any other move gives the page the press
// and everything after it.
//
// A page that takes no clicks (`PageKeeps::Scrolling`, a card face to tap) hears nothing of the
// mouse but its wheel (without Ctrl, which would zoom it): a tap goes to the parent as a press and
// a release, a drag more across than up or down goes to the parent however long the press was
// held, and any other drag scrolls the page up or down with the finger.
//
// Only the page's widgets are watched (`page` and the widgets below it, the whole view unless
// given): a widget of the view's own beside the page keeps its mouse.
//
// Main thread only; owned by the web view.
class HorizontalDragHandoff : public QObject {
    Q_OBJECT
public:
    // What the page keeps of the mouse besides the horizontal drags.
    enum class PageKeeps { Everything, Scrolling };

    explicit HorizontalDragHandoff(QWidget *view, PageKeeps keeps = PageKeeps::Everything, QWidget *page = nullptr);
    ~HorizontalDragHandoff() override;

    // Watches `widget` (a child of the view that takes mouse input) as well.
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture { None, Undecided, Page, Parent, Scroll };
    bool onMouse(QWidget *target, QMouseEvent *event);
    bool onMouseWithoutClicks(QWidget *target, QMouseEvent *event);
    void scrollPage(QWidget *target, const QMouseEvent &event);
    void replayPressTo(QWidget *target);
    void sendToParent(const QMouseEvent &event, QPointF globalPosition);

    QWidget *m_view;
    PageKeeps m_keeps;
    Gesture m_gesture = Gesture::None;
    std::unique_ptr<QMouseEvent> m_press;
    QPointer<QWidget> m_pressTarget;
    QPointF m_lastScrollPosition;
    bool m_replaying = false;
};

} // namespace platform::web
