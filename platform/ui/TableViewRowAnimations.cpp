// The table's row animations: rows that come in, move and leave (fade or slide).
#include "platform/ui/TableView.h"

#include "platform/ui/Alpha.h"
#include "platform/ui/Animation.h"

#include <QAbstractAnimation>

#include <algorithm>

namespace platform {

void TableView::animateIn(TableViewCell *cell, const QRect &target, RowAnimation animation)
{
    // A move still running would keep writing its own geometry over the one set below.
    stopMove(cell);
    QRect from = target;
    switch (animation) {
    case RowAnimation::None:
        cell->setGeometry(target);
        return;
    case RowAnimation::Left:
        from.translate(-target.width(), 0);
        break;
    case RowAnimation::Right:
        from.translate(target.width(), 0);
        break;
    case RowAnimation::Top:
        from.translate(0, -target.height());
        break;
    case RowAnimation::Bottom:
        from.translate(0, target.height());
        break;
    // Fade, Middle and Automatic leave `from` at the target, so the row fades in without sliding.
    // With Left, a 320 wide row at x 0 starts at x -320.
    default:
        break;
    }
    cell->setGeometry(from);
    if (from != target)
        moveAnimated(cell, target);
    setAlpha(cell, 0);
    m_rowAnimations.emplace_back(Animation::animateAlpha(cell, 1, kRowAnimationDuration, Animation::Curve::EaseInOut));
}

void TableView::moveAnimated(TableViewCell *cell, const QRect &target)
{
    // The callback may run after the cell is deleted; the guard is null by then.
    QPointer<TableViewCell> guard(cell);
    QAbstractAnimation *animation = Animation::animate(cell, "geometry", target, kRowAnimationDuration,
                                                       Animation::Curve::EaseInOut, [this, guard](bool) {
                                                           if (guard)
                                                               m_moves.remove(guard);
                                                       });
    if (animation) {
        m_moves.insert(cell, animation);
        m_rowAnimations.emplace_back(animation);
    }
}

void TableView::stopMove(TableViewCell *cell)
{
    const auto it = m_moves.find(cell);
    if (it == m_moves.end())
        return;
    QPointer<QAbstractAnimation> animation = it.value();
    // The entry goes before the animation is stopped, so m_moves no longer names the cell whatever
    // the stop calls back.
    m_moves.erase(it);
    if (animation)
        Animation::stop(animation);
}

void TableView::removeAnimated(TableViewCell *cell, RowAnimation animation)
{
    stopMove(cell);
    // A hidden cell has nothing to show while leaving, so it is recycled at once.
    if (animation == RowAnimation::None || !cell->isVisible()) {
        recycle(cell);
        return;
    }
    m_leaving.emplace_back(cell);
    // Behind its siblings, the leaving row is covered by rows that move into its place.
    cell->lower();
    QRect to = cell->geometry();
    switch (animation) {
    case RowAnimation::Left:
        to.translate(-to.width(), 0);
        break;
    case RowAnimation::Right:
        to.translate(to.width(), 0);
        break;
    case RowAnimation::Top:
        to.translate(0, -to.height());
        break;
    case RowAnimation::Bottom:
        to.translate(0, to.height());
        break;
    default:
        break;
    }
    // This slide is not entered in m_moves, so stopMove() does not reach it; finishRowAnimations()
    // does.
    if (to != cell->geometry())
        m_rowAnimations.emplace_back(Animation::animate(cell, "geometry", to, kRowAnimationDuration));
    QPointer<TableViewCell> guard(cell);
    m_rowAnimations.emplace_back(
        Animation::animateAlpha(cell, 0, kRowAnimationDuration, Animation::Curve::EaseInOut, [this, guard](bool) {
            // The fade's end hands the cell back. If the cell was deleted meanwhile, guard is null
            // and the erase drops the null entries instead.
            m_leaving.erase(std::remove(m_leaving.begin(), m_leaving.end(), guard), m_leaving.end());
            if (guard)
                recycle(guard);
        }));
}

void TableView::finishRowAnimations()
{
    std::vector<QPointer<QAbstractAnimation>> animations;
    // Finishing an animation can run callbacks that touch m_rowAnimations, so the loop walks a
    // list of its own. Animations already deleted are null there and skipped.
    animations.swap(m_rowAnimations);
    for (const auto &animation : animations) {
        if (animation)
            Animation::finish(animation);
    }
}

} // namespace platform
