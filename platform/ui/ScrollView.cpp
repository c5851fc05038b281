/*
 * Scrolls content by moving one value, m_offset, kept between the minimum and maximum content
 * offset. Mouse, wheel, keys and animations all pass a clamped offset to applyOffset(), which lays
 * out the content, moves the indicator and notifies listeners. A drag runs through beginDrag(),
 * moveDrag() and endDrag(), fed by the viewport's events or by the event filter on tracked
 * children; endGesture() then lets the delegate adjust the resting point and animates there.
 * m_scrollAnimation is the one running animation, and new input stops or finishes it first.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Animation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr qreal kWheelStep = 60;        // pixels per wheel notch
constexpr qreal kKeyStep = 40;          // pixels per arrow key
// A release at 0.5 px/ms aims 0.5 * 300 = 150 pixels further on.
constexpr qreal kProjection = 300;      // ms of momentum a released drag carries on
// In seconds, as animateTo() takes it, unlike the millisecond constants here.
constexpr double kDecelerationDuration = 0.35;
constexpr qreal kPagingVelocity = 0.05; // px/ms below which a release pages to the nearest page
constexpr qint64 kRestingMs = 100;      // a finger still this long before it lifts carries no momentum
constexpr int kIndicatorWidth = 3;
constexpr int kIndicatorMinimumLength = 36;
constexpr int kIndicatorHideMs = 600;
// Set on a child by trackDrags() and checked by eventFilter().
const char *const kTrackedProperty = "platformScrollTracked";
} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A phone's list takes no keyboard focus when tapped (a text field keeps its keyboard).
    setFocusPolicy(Qt::NoFocus);
    // The background is the scroll view's own, white until a colour is set on it (its palette's
    // background role, filled): the viewport fills nothing, so that colour shows behind the
    // content and between the cells. The cells take their white from the viewport's palette,
    // whatever colour the view shows.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, Qt::white);
    setPalette(own);
    viewport()->setAutoFillBackground(false);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);

    m_indicator = new QWidget(this);
    m_indicator->setObjectName(QStringLiteral("scrollIndicator"));
    // The indicator lies over the content, so clicks on it must reach what is below.
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setAutoFillBackground(true);
    QPalette indicator = m_indicator->palette();
    indicator.setColor(QPalette::Window, QColor(0, 0, 0, 90));
    m_indicator->setPalette(indicator);
    m_indicator->hide();
    m_indicatorTimer = new QTimer(this);
    // updateIndicator() restarts this timer each time, so the indicator hides 600 ms after the
    // last update rather than the first.
    m_indicatorTimer->setSingleShot(true);
    m_indicatorTimer->setInterval(kIndicatorHideMs);
    connect(m_indicatorTimer, &QTimer::timeout, m_indicator, &QWidget::hide);
}

ScrollView::~ScrollView() = default;

QSizeF ScrollView::boundsSize() const { return viewport()->size(); }

// Insets extend the range below zero: a top inset of 20 lets the content rest at offset -20, which
// is 20 pixels below the top edge.
QPointF ScrollView::minimumContentOffset() const { return {-m_contentInset.left(), -m_contentInset.top()}; }

// Content 1000 high with a bottom inset of 50 in a view 600 high scrolls to 1000 + 50 - 600 = 450.
// Content shorter than the view would give a value below the minimum, so the minimum is used and
// that axis does not scroll. The maximum is thus never less than the minimum, which std::clamp()
// in clamped() requires.
QPointF ScrollView::maximumContentOffset() const
{
    const QSizeF bounds = boundsSize();
    const QPointF minimum = minimumContentOffset();
    return {std::max(minimum.x(), m_contentSize.width() + m_contentInset.right() - bounds.width()),
            std::max(minimum.y(), m_contentSize.height() + m_contentInset.bottom() - bounds.height())};
}

QPointF ScrollView::clamped(QPointF offset) const
{
    const QPointF minimum = minimumContentOffset();
    const QPointF maximum = maximumContentOffset();
    return {std::clamp(offset.x(), minimum.x(), maximum.x()), std::clamp(offset.y(), minimum.y(), maximum.y())};
}

QSizeF ScrollView::pageSize() const
{
    const QSizeF bounds = boundsSize();
    return {m_pageSize.width() > 0 ? m_pageSize.width() : bounds.width() + m_pageSize.width(),
            m_pageSize.height() > 0 ? m_pageSize.height() : bounds.height() + m_pageSize.height()};
}

// Sets m_offset directly: applyOffset() would call layoutContent() and the delegate in the middle
// of the caller's layout.
void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    // The offset stays in range; the caller is laying out with it.
    m_offset = clamped(m_offset);
}

void ScrollView::setContentInset(const QMarginsF &inset)
{
    m_contentInset = inset;
    applyOffset(clamped(m_offset));
    // applyOffset() returns early when the offset is unchanged, yet the range, and with it the
    // indicator's length, may have changed.
    updateIndicator();
}

void ScrollView::setScrollIndicatorInsets(const QMarginsF &insets)
{
    m_indicatorInsets = insets;
    updateIndicator();
}

void ScrollView::setContentOffset(QPointF offset, bool animated)
{
    if (m_scrollAnimation)
        Animation::stop(m_scrollAnimation);
    offset = clamped(offset);
    // An animated call that leads nowhere takes the plain path: it emits didEndScrolling() at once
    // and the delegate gets no end of animation.
    if (animated && offset != m_offset) {
        animateTo(offset, kScrollAnimationDuration, true);
        return;
    }
    applyOffset(offset);
    // While the finger is down, the end is reported by endGesture() after the release.
    if (!m_dragging)
        scrollingEnded(false);
}

// Each axis moves only if the rect sticks out of the area inside the insets. At offset 0 in a view
// 600 high without insets, a rect from 650 to 700 gives the target 700 - 600 = 100. For a rect
// already in view the target is the present offset.
void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    const QSizeF bounds = boundsSize();
    QPointF target = m_offset;
    const qreal visibleTop = m_offset.y() + m_contentInset.top();
    const qreal visibleBottom = m_offset.y() + bounds.height() - m_contentInset.bottom();
    if (rect.bottom() > visibleBottom)
        target.setY(rect.bottom() - bounds.height() + m_contentInset.bottom());
    if (rect.top() < visibleTop) // a rect taller than the view shows its top
        target.setY(rect.top() - m_contentInset.top());
    const qreal visibleLeft = m_offset.x() + m_contentInset.left();
    const qreal visibleRight = m_offset.x() + bounds.width() - m_contentInset.right();
    if (rect.right() > visibleRight)
        target.setX(rect.right() - bounds.width() + m_contentInset.right());
    if (rect.left() < visibleLeft)
        target.setX(rect.left() - m_contentInset.left());
    setContentOffset(target, animated);
}

// Children are placed at content position minus offset, so adding the offset undoes that: a child
// at y 100 with offset 250 has content y 350. The child's geometry must be relative to the
// viewport.
QRectF ScrollView::contentFrame(const QWidget *child) const
{
    return QRectF(child->geometry()).translated(m_offset);
}

void ScrollView::finishScrollAnimation()
{
    if (m_scrollAnimation)
        Animation::finish(m_scrollAnimation);
}

// Runs t from 0 to 1 between the offset at the start and the target. reportsScrollingAnimation
// picks the curve and the delegate call at the end: true for a scroll asked for by code or key,
// false for the run-out of a drag.
void ScrollView::animateTo(QPointF target, double seconds, bool reportsScrollingAnimation)
{
    if (m_scrollAnimation)
        Animation::stop(m_scrollAnimation);
    const QPointF from = m_offset;
    auto step = [this, from, target](const QVariant &value) {
        const qreal t = value.toDouble();
        // Clamped at each step, since the content size or the bounds can change while the
        // animation runs.
        applyOffset(clamped(from + (target - from) * t));
    };
    auto done = [this, reportsScrollingAnimation](bool finished) {
        // Cleared before the delegate is called, so that isScrollAnimating() is already false
        // there.
        m_scrollAnimation = nullptr;
        // An interrupted animation reports no end; whatever interrupted it goes on from the
        // current offset.
        if (!finished)
            return;
        if (ScrollViewDelegate *delegate = m_scrollDelegate.get()) {
            if (reportsScrollingAnimation)
                delegate->scrollViewDidEndScrollingAnimation(this);
            else
                delegate->scrollViewDidEndDecelerating(this);
        }
        scrollingEnded(true);
    };
    const auto curve = reportsScrollingAnimation ? Animation::Curve::EaseInOut : Animation::Curve::EaseOut;
    QAbstractAnimation *animation = Animation::animateValue(this, 0.0, 1.0, seconds, curve, step, done);
    // isScrollAnimating() only tests this pointer, so an animation that is already over must not
    // be stored, or the view would seem to be scrolling still.
    if (animation && animation->state() == QAbstractAnimation::Running)
        m_scrollAnimation = qobject_cast<QVariantAnimation *>(animation);
}

// Expects an offset that is already clamped. The content is laid out before the signal and the
// delegate call, so listeners find the children in their new places; an unchanged offset notifies
// nobody.
void ScrollView::applyOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    layoutContent();
    updateIndicator();
    emit didScroll();
    if (ScrollViewDelegate *delegate = m_scrollDelegate.get())
        delegate->scrollViewDidScroll(this);
}

void ScrollView::scrollingEnded(bool byAnimation)
{
    (void)byAnimation;
    emit didEndScrolling();
}

// Pages count from offset 0. With pages of 300, offset 390 is index 1.3: a release faster than
// 0.05 px/ms goes up to 600, one faster than that backwards goes down to 300, and a slower one
// rounds to 300. Only axes that can scroll are aligned, and the final clamp can leave the last
// page short of a boundary.
QPointF ScrollView::pageAligned(QPointF offset, QPointF velocity) const
{
    const QSizeF page = pageSize();
    auto align = [](qreal position, qreal length, qreal speed) {
        // A page size counted from the bounds can come out at zero or less in a small view; the
        // position is then kept.
        if (length <= 0)
            return position;
        const qreal index = position / length;
        const qreal whole = speed > kPagingVelocity ? std::ceil(index) : speed < -kPagingVelocity ? std::floor(index) : std::round(index);
        return whole * length;
    };
    const QPointF minimum = minimumContentOffset(), maximum = maximumContentOffset();
    QPointF aligned = offset;
    if (maximum.x() > minimum.x())
        aligned.setX(align(offset.x(), page.width(), velocity.x()));
    if (maximum.y() > minimum.y())
        aligned.setY(align(offset.y(), page.height(), velocity.y()));
    return clamped(aligned);
}

void ScrollView::endGesture(QPointF velocity, QPointF target)
{
    target = clamped(target);
    ScrollViewDelegate *delegate = m_scrollDelegate.get();
    if (delegate)
        delegate->scrollViewWillEndDragging(this, velocity, &target);
    // The delegate may have written any target through the pointer, so it is clamped again.
    target = clamped(target);
    const bool decelerates = target != m_offset;
    // Fetched anew, because the delegate may have been replaced or destroyed during the previous
    // call.
    if ((delegate = m_scrollDelegate.get()))
        delegate->scrollViewDidEndDragging(this, decelerates);
    if (decelerates)
        animateTo(target, kDecelerationDuration, false);
    else if (!isScrollAnimating())
        scrollingEnded(false);
}

// Used by the wheel and the keys when paging is on. A view that can scroll sideways turns
// sideways, even if it can also scroll vertically.
void ScrollView::turnPage(int direction)
{
    const QSizeF page = pageSize();
    const bool horizontal = maximumContentOffset().x() > minimumContentOffset().x();
    const qreal length = horizontal ? page.width() : page.height();
    if (length <= 0)
        return;
    // Completes a page turn still under way before the position is read, so that two quick key
    // presses move two pages.
    finishScrollAnimation();
    const qreal position = horizontal ? m_offset.x() : m_offset.y();
    // Counts from the nearest page: with pages of 300, offset 310 and direction 1 give (1 + 1) *
    // 300 = 600.
    const qreal target = (std::round(position / length) + direction) * length;
    if (m_delegateTurnsPages) {
        setContentOffset(horizontal ? QPointF(target, m_offset.y()) : QPointF(m_offset.x(), target), true);
        return;
    }
    // Poses as a drag of 1 px/ms, so the delegate gets the same sequence of calls as for a finger.
    // At the last page the clamped target equals the offset and nothing moves.
    const QPointF velocity = horizontal ? QPointF(direction, 0) : QPointF(0, direction);
    if (ScrollViewDelegate *delegate = m_scrollDelegate.get())
        delegate->scrollViewWillBeginDragging(this);
    endGesture(velocity, horizontal ? QPointF(target, m_offset.y()) : QPointF(m_offset.x(), target));
}

// A press stops moving content at once but is not yet a drag; moveDrag() decides that by distance.
void ScrollView::beginDrag(QPointF position, quint64 time)
{
    if (m_scrollAnimation)
        Animation::stop(m_scrollAnimation);
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = m_lastDragPosition = position;
    m_velocity = {};
    m_lastDragTime = time;
}

// Returns true once the move belongs to a drag, which makes eventFilter() withhold it from the
// child.
bool ScrollView::moveDrag(QPointF position, quint64 time)
{
    if (!m_pressed)
        return false;
    if (!m_dragging) {
        // m_lastDragPosition stays at the press until the threshold is passed, so the first step
        // includes the distance covered so far and the content catches up with the finger.
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        if (ScrollViewDelegate *delegate = m_scrollDelegate.get())
            delegate->scrollViewWillBeginDragging(this);
    }
    // Last minus current: a finger going up from 300 to 280 raises the offset by 20.
    QPointF delta = m_lastDragPosition - position;
    const QPointF minimum = minimumContentOffset(), maximum = maximumContentOffset();
    if (maximum.x() <= minimum.x())
        delta.setX(0);
    if (maximum.y() <= minimum.y())
        delta.setY(0);
    // Two events can carry the same timestamp; at least 1 ms avoids a division by zero.
    const qreal elapsed = std::max<qint64>(1, qint64(time - m_lastDragTime));
    m_lastDragTime = time;
    // Smooths out jitter by weighting the newest step with 80%: after 0.5 px/ms, a step of 20
    // pixels in 10 ms gives 2 * 0.8 + 0.5 * 0.2 = 1.7.
    m_velocity = delta / elapsed * 0.8 + m_velocity * 0.2;
    m_lastDragPosition = position;
    applyOffset(clamped(m_offset + delta));
    return true;
}

bool ScrollView::endDrag(QPointF position, quint64 time)
{
    (void)position;
    const bool wasDragging = m_dragging;
    // Both flags are cleared before endGesture(), so the delegate sees isDragging() as false in
    // its calls.
    m_pressed = false;
    m_dragging = false;
    if (!wasDragging)
        return false;
    // A finger that rested before lifting carries no momentum.
    QPointF velocity = qint64(time - m_lastDragTime) > kRestingMs ? QPointF() : m_velocity;
    const bool aligns = m_pagingEnabled && !m_delegateTurnsPages;
    // Paging starts from where the content stands and uses the velocity only for its direction, so
    // a hard flick turns no more pages than a light one.
    const QPointF target = aligns ? pageAligned(m_offset, velocity) : m_offset + velocity * kProjection;
    endGesture(velocity, target);
    return true;
}

void ScrollView::trackDrags(QWidget *child)
{
    if (child->property(kTrackedProperty).toBool())
        return;
    child->setProperty(kTrackedProperty, true);
    child->installEventFilter(this);
}

// The child still receives the press, and moves until the drag distance is passed, so a plain
// click works as usual. After a drag the release is withheld, which keeps a cell from emitting
// tapped().
bool ScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !watched->property(kTrackedProperty).toBool())
        return QAbstractScrollArea::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            beginDrag(widget->mapTo(viewport(), mouse->position().toPoint()), mouse->timestamp());
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        return moveDrag(widget->mapTo(viewport(), mouse->position().toPoint()), mouse->timestamp());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        return endDrag(widget->mapTo(viewport(), mouse->position().toPoint()), mouse->timestamp());
    }
    default:
        return QAbstractScrollArea::eventFilter(watched, event);
    }
}

bool ScrollView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            beginDrag(mouse->position(), mouse->timestamp());
        return true;
    }
    case QEvent::MouseMove:
        moveDrag(static_cast<QMouseEvent *>(event)->position(), static_cast<QMouseEvent *>(event)->timestamp());
        return true;
    case QEvent::MouseButtonRelease:
        endDrag(static_cast<QMouseEvent *>(event)->position(), static_cast<QMouseEvent *>(event)->timestamp());
        return true;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_offset = clamped(m_offset);
    // Called directly, not through applyOffset(): the size has changed even when the offset has
    // not.
    layoutContent();
    updateIndicator();
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const QPoint angle = event->angleDelta();
    if (m_pagingEnabled) {
        // Devices with fine steps send small angles, so they are summed up to the 120 of one wheel
        // notch: four events of 30 turn one page. The sum then starts again from zero.
        m_wheelAccumulator += angle.y() != 0 ? angle.y() : angle.x();
        if (std::abs(m_wheelAccumulator) >= 120) {
            const int direction = m_wheelAccumulator > 0 ? -1 : 1;
            m_wheelAccumulator = 0;
            turnPage(direction);
        }
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // Pixel distances are used as they come when the device supplies them; otherwise one notch of
    // 120 becomes 60 pixels.
    QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(angle) / 120.0 * kWheelStep;
    const bool vertical = maximumContentOffset().y() > minimumContentOffset().y();
    // Lets an ordinary vertical wheel scroll a view that only moves sideways.
    if (!vertical && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    if (m_scrollAnimation)
        Animation::stop(m_scrollAnimation);
    // Turning the wheel forward gives positive values and moves towards the start, hence the
    // minus.
    applyOffset(clamped(m_offset - delta));
}

void ScrollView::keyPressEvent(QKeyEvent *event)
{
    // Home, End and other keys are not handled here and fall through to the switch below, with
    // paging on too.
    if (m_pagingEnabled) {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) {
            turnPage(-1);
            return;
        }
        if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown) {
            turnPage(1);
            return;
        }
    }
    // A tenth of the view stays visible as overlap: 540 pixels in a view 600 high. Targets past
    // the ends are clamped by setContentOffset().
    const qreal page = boundsSize().height() * 0.9;
    switch (event->key()) {
    case Qt::Key_Up:
        setContentOffset(m_offset - QPointF(0, kKeyStep));
        return;
    case Qt::Key_Down:
        setContentOffset(m_offset + QPointF(0, kKeyStep));
        return;
    case Qt::Key_PageUp:
        setContentOffset(m_offset - QPointF(0, page), true);
        return;
    case Qt::Key_PageDown:
        setContentOffset(m_offset + QPointF(0, page), true);
        return;
    case Qt::Key_Home:
        setContentOffset(minimumContentOffset(), true);
        return;
    case Qt::Key_End:
        setContentOffset(maximumContentOffset(), true);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ScrollView::scrollContentsBy(int, int)
{
    // The content offset is this view's own; the (hidden) scroll bars move nothing.
}

// The indicator takes the share of its track that the view takes of the scrollable length. With
// bounds 600, content 1800 and no insets, the track is 596 long and the indicator 596 * 600 /
// 1800, about 198; at offset 600, halfway through the range of 1200, its top is at 200.
QRect ScrollView::scrollIndicatorGeometry() const
{
    const QPointF minimum = minimumContentOffset(), maximum = maximumContentOffset();
    const qreal range = maximum.y() - minimum.y();
    if (range <= 0)
        return {};
    const QSizeF bounds = boundsSize();
    const qreal trackTop = m_indicatorInsets.top() + 2;
    const qreal trackLength = bounds.height() - m_indicatorInsets.bottom() - 2 - trackTop;
    if (trackLength <= 0)
        return {};
    // The lower limit is capped at the track's length, since std::clamp() needs ordered limits: a
    // track of 20 gives 20, not 36.
    const qreal length = std::clamp<qreal>(trackLength * bounds.height() / (range + bounds.height()),
                                           std::min<qreal>(kIndicatorMinimumLength, trackLength), trackLength);
    const qreal progress = std::clamp<qreal>((m_offset.y() - minimum.y()) / range, 0, 1);
    const qreal top = trackTop + (trackLength - length) * progress;
    return QRect(static_cast<int>(bounds.width() - kIndicatorWidth - 2 - m_indicatorInsets.right()),
                 static_cast<int>(top), kIndicatorWidth, static_cast<int>(length));
}

void ScrollView::updateIndicator()
{
    const QRect geometry = scrollIndicatorGeometry();
    if (geometry.isEmpty()) {
        m_indicator->hide();
        return;
    }
    m_indicator->setGeometry(geometry);
    // Updates before the view is on screen only place the indicator. It is a sibling of the
    // viewport, so it is raised to stay on top.
    if (isVisible()) {
        m_indicator->show();
        m_indicator->raise();
        m_indicatorTimer->start();
    }
}

} // namespace platform
