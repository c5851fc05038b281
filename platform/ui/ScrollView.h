#pragma once

#include "platform/ui/ScrollViewDelegate.h"

#include <QAbstractScrollArea>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

class QTimer;
#include <QVariantAnimation>

namespace platform {

// The platform's scroll view on a QAbstractScrollArea: a content offset (the top-left of the
// visible area in content coordinates), a content size, content insets that widen the scrollable
// range (so content can rest above the keyboard) and scroll-indicator insets that keep the
// indicator clear of it. Scrolls with the wheel, the arrow and page keys, and by dragging the
// background with the mouse; with paging on, a drag or a key comes to rest on a page boundary.
// Subclasses lay their content out in layoutContent(), called whenever the offset or the size
// changes. The background is the scroll view's own: the colour of its palette's Window role,
// white until set, behind the content and between the cells (the viewport fills nothing).
// Main thread only.
class ScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kScrollAnimationDuration = 0.3;

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    ScrollViewDelegate *scrollViewDelegate() const { return m_scrollDelegate.get(); }
    void setScrollViewDelegate(ScrollViewDelegate *delegate) { m_scrollDelegate = delegate; }

    QPointF contentOffset() const { return m_offset; }
    // Clamped to the scrollable range. Animated: over kScrollAnimationDuration, ending with
    // scrollViewDidEndScrollingAnimation.
    void setContentOffset(QPointF offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF &inset);
    QMarginsF scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const QMarginsF &insets);
    // The size of the visible area.
    QSizeF boundsSize() const;
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(const QRectF &rect, bool animated);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    // A paging view whose delegate turns the pages of a drag itself (in scrollViewWillEndDragging):
    // a released drag proposes where its momentum would carry it, as without paging (where it
    // stands when the finger rested before lifting), and the wheel and the keys scroll to the
    // next page with animation.
    bool delegateTurnsPages() const { return m_delegateTurnsPages; }
    void setDelegateTurnsPages(bool turns) { m_delegateTurnsPages = turns; }
    // The distance of one page. A width or height of 0 or less counts from the bounds: the
    // default (0, 0) pages by the bounds, (-60, 0) by the bounds' width less 60.
    QSizeF pageSize() const;
    void setPageSize(const QSizeF &size) { m_pageSize = size; }

    bool isScrollAnimating() const { return m_scrollAnimation != nullptr; }
    bool isDragging() const { return m_dragging; }
    // Ends a running scroll animation at its target now.
    void finishScrollAnimation();
    // The vertical indicator's geometry in the view (empty while nothing can scroll), for tests.
    QRect scrollIndicatorGeometry() const;
    // A child's frame in content coordinates (the platform's frame of a subview of the scroll view).
    QRectF contentFrame(const QWidget *child) const;

signals:
    void didScroll();
    void didEndScrolling();

protected:
    // Lay the content out for the current offset and size.
    virtual void layoutContent() {}
    void setContentSize(const QSizeF &size);
    // Lets the background of `child` (a cell) drag the content too: presses and moves that the
    // child's own interactive widgets do not take scroll the view once they pass the drag
    // distance, and then the release does not reach the child.
    void trackDrags(QWidget *child);
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Positions in the viewport; times those of the mouse events (milliseconds), so that a drag's
    // pace is the finger's, however late the events are handled.
    void beginDrag(QPointF position, quint64 time);
    bool moveDrag(QPointF position, quint64 time);
    bool endDrag(QPointF position, quint64 time);
    void turnPage(int direction);
    void endGesture(QPointF velocity, QPointF target);
    void applyOffset(QPointF offset);
    QPointF clamped(QPointF offset) const;
    QPointF pageAligned(QPointF offset, QPointF velocity) const;
    void animateTo(QPointF target, double seconds, bool reportsScrollingAnimation);
    void updateIndicator();
    void scrollingEnded(bool byAnimation);

    WeakTarget::Ref<ScrollViewDelegate> m_scrollDelegate;
    QPointF m_offset;
    QSizeF m_contentSize;
    QMarginsF m_contentInset;
    QMarginsF m_indicatorInsets;
    QSizeF m_pageSize;
    bool m_pagingEnabled = false;
    bool m_delegateTurnsPages = false;
    QPointer<QVariantAnimation> m_scrollAnimation;
    bool m_animationReportsEnd = false;
    QWidget *m_indicator = nullptr;
    QTimer *m_indicatorTimer = nullptr;

    bool m_dragging = false;
    bool m_pressed = false;
    QPointF m_pressPosition;
    QPointF m_lastDragPosition;
    QPointF m_velocity;
    quint64 m_lastDragTime = 0;
    double m_wheelAccumulator = 0;
};

} // namespace platform
