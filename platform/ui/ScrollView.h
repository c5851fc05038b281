#pragma once

#include "platform/ui/ScrollViewDelegate.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

class QVariantAnimation;

namespace platform {

// The platform's scroll view on a QAbstractScrollArea: a content offset (the top-left of the
// visible area in content coordinates), a content size, content insets that widen the scrollable
// range (so content can rest above the keyboard) and scroll-indicator insets that keep the
// indicator clear of it. Scrolls with the wheel, the arrow and page keys, and by dragging the
// background with the mouse; with paging on, a drag or a key comes to rest on a page boundary.
// Subclasses lay their content out in layoutContent(), called whenever the offset or the size
// changes. Main thread only.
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
    // The distance of one page; an empty size pages by the bounds.
    QSizeF pageSize() const;
    void setPageSize(const QSizeF &size) { m_pageSize = size; }

    bool isScrollAnimating() const { return m_scrollAnimation != nullptr; }
    bool isDragging() const { return m_dragging; }
    // Ends a running scroll animation at its target now.
    void finishScrollAnimation();
    // The indicator's geometry in the view (empty while nothing can scroll), for tests.
    QRect scrollIndicatorGeometry() const;

signals:
    void didScroll();
    void didEndScrolling();

protected:
    // Lay the content out for the current offset and size.
    virtual void layoutContent() {}
    void setContentSize(const QSizeF &size);
    // Subclasses that pass a drag from a child on call these (mouse positions in viewport
    // coordinates).
    void beginDrag(QPointF position);
    void moveDrag(QPointF position);
    void endDrag(QPointF position);

    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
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
    QPointer<QVariantAnimation> m_scrollAnimation;
    bool m_animationReportsEnd = false;
    QWidget *m_indicator = nullptr;

    bool m_dragging = false;
    bool m_pressed = false;
    QPointF m_pressPosition;
    QPointF m_lastDragPosition;
    QPointF m_velocity;
    QElapsedTimer m_dragClock;
    double m_wheelAccumulator = 0;
};

} // namespace platform
