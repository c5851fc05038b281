#pragma once

#include "platform/ui/WeakTarget.h"

#include <QPointF>

namespace platform {

class ScrollView;

// What a scroll view tells its delegate; every requirement has an empty default. Velocities are
// in pixels per millisecond, as the platform's points per millisecond.
class ScrollViewDelegate : public WeakTarget {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView *scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView *scrollView) { (void)scrollView; }
    // The finger (mouse) lifts: `targetContentOffset` is where the view will come to rest; the
    // delegate may change it.
    virtual void scrollViewWillEndDragging(ScrollView *scrollView, QPointF velocity, QPointF *targetContentOffset)
    {
        (void)scrollView, (void)velocity, (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate)
    {
        (void)scrollView, (void)willDecelerate;
    }
    virtual void scrollViewDidEndDecelerating(ScrollView *scrollView) { (void)scrollView; }
    // An animated setContentOffset/scrollRectToVisible/scrollToRow has ended.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *scrollView) { (void)scrollView; }
};

} // namespace platform
