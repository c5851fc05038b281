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
// and everything after it. Main thread only; owned by the web view.
class HorizontalDragHandoff : public QObject {
    Q_OBJECT
public:
    explicit HorizontalDragHandoff(QWidget *view);
    ~HorizontalDragHandoff() override;

    // Watches `widget` (a child of the view that takes mouse input) as well.
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture { None, Undecided, Page, Parent };
    bool onMouse(QWidget *target, QMouseEvent *event);
    void replayPressTo(QWidget *target);
    void sendToParent(const QMouseEvent &event, QPointF globalPosition);

    QWidget *m_view;
    Gesture m_gesture = Gesture::None;
    std::unique_ptr<QMouseEvent> m_press;
    QPointer<QWidget> m_pressTarget;
    bool m_replaying = false;
};

} // namespace platform::web
