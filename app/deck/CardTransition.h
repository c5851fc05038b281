#pragma once

#include <platform/ui/NavigationController.h>

#include <QPixmap>
#include <QPointer>
#include <QRect>

namespace svk {

class CardCollectionViewController;

// The card-to-detail transition of the app's navigation: opening a card from the carousel, the
// tapped card grows by a fifth while the carousel fades out and the detail screen fades in (0.35 s);
// going back to the carousel, the card shrinks from that size while the detail screen fades out
// and the carousel fades in (0.7 s). Other animated pushes and pops fade alone (0.35 s). The BankID
// login screen, and a return to a carousel that has not opened a card from one of its cells, keep
// the navigation's own slide. Fade and zoom run on one spring: critically damped (damping ratio
// 1.0), leaving with a velocity of a tenth of the way per second, so they start gently and come
// to rest at the end without overshooting. The fade is drawn from pictures of the two screens
// taken when the transition starts, so the live pages are never redrawn through an opacity effect.
// The screen that comes stays live under the pictures and takes the taps: a card tapped while the
// carousel fades in opens (the tap ends the return first, as every push during a transition does).
class CardTransition : public platform::NavigationTransition {
public:
    static constexpr double RETURN_DURATION = 0.7;
    static constexpr double DURATION = 0.35;
    static constexpr double ZOOM = 1.2;
    static constexpr double SPRING_DAMPING_RATIO = 1.0;
    // Of the whole way, per second.
    static constexpr double SPRING_INITIAL_VELOCITY = 0.1;

    // Makes the navigation ask for this transition on every animated push and pop.
    static void install(platform::NavigationController *navigation);
    // The transition for a push or pop from `from` to `to`, or none (the navigation's own).
    static std::unique_ptr<platform::NavigationTransition> forTransition(platform::ViewController *from,
                                                                         platform::ViewController *to);
    // The duration for a transition to `to` (none: no destination known).
    static double transitionDuration(const platform::ViewController *to);

    CardTransition(platform::ViewController *from, platform::ViewController *to);
    ~CardTransition() override;

    double duration() const override;
    void prepare(QWidget *container, QWidget *fromView, QWidget *toView) override;
    void step(double elapsed) override;
    void finish() override;

    // How far a transition of `duration` seconds has come on its spring when `elapsed` (the share
    // of the duration that has passed, 0 to 1) has passed: 0 at the start, 1 at the end.
    static double springProgress(double elapsed, double duration);
    // The scale of the carousel's selected card when `elapsed` of the duration has passed (1 when
    // there is none to zoom).
    double cellScale(double elapsed) const;
    bool isReturnToCarousel() const { return m_toCarousel; }

private:
    class Overlay;
    QPointer<platform::ViewController> m_from;
    QPointer<platform::ViewController> m_to;
    QPointer<CardCollectionViewController> m_carousel;
    bool m_toCarousel = false;
    bool m_fromCarousel = false;
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_fromView;
    QPointer<QWidget> m_toView;
};

} // namespace svk
