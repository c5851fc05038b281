#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

#include <QVariantAnimation>

namespace platform {

class NavigationBar;

// A push or pop animated otherwise than by sliding (a screen's own transition). The navigation
// controller puts the coming view in place above the leaving one, calls prepare(), then step()
// with the share of duration() that has passed, from 0 to 1 at an even pace (the transition
// applies its own timing curve), then finish(); afterwards both views are where a plain
// transition leaves them.
class NavigationTransition {
public:
    virtual ~NavigationTransition() = default;
    virtual double duration() const = 0;
    virtual void prepare(QWidget *container, QWidget *fromView, QWidget *toView) = 0;
    virtual void step(double progress) = 0;
    virtual void finish() = 0;
};

// A stack of screens with a bar on top. push slides the new screen in from the right and pop
// slides it out again (0.35 s) or swaps at once when not animated; the bar shows the top
// screen's title and bar buttons and a back button that pops. Lifecycle order of a push (and of
// a pop, with the roles swapped): the leaving screen's viewWillDisappear, the coming screen's
// viewWillAppear, then viewDidDisappear and viewDidAppear when the transition has ended. A push
// or pop during a running transition first finishes that transition.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr double kTransitionDuration = 0.35;

    explicit NavigationController(std::unique_ptr<ViewController> rootViewController = nullptr,
                                  QObject *parent = nullptr);
    ~NavigationController() override;

    std::vector<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    // The top screen, or what it presents.
    ViewController *visibleViewController() const;

    void pushViewController(std::unique_ptr<ViewController> controller, bool animated);
    // Pops the top screen (never the root) and returns it; it is deleted once the transition
    // has ended. Nothing happens on a stack of one.
    ViewController *popViewController(bool animated);
    void popToRootViewController(bool animated);
    void popToViewController(ViewController *controller, bool animated);
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers, bool animated);

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    bool isTransitioning() const { return m_transition != nullptr; }

    // Asked for each animated push (`push` true) and pop; none keeps the slide.
    using TransitionProvider =
        std::function<std::unique_ptr<NavigationTransition>(bool push, ViewController *from, ViewController *to)>;
    void setTransitionProvider(TransitionProvider provider) { m_transitionProvider = std::move(provider); }

protected:
    void loadView() override;
    void forwardAppearanceTransition(bool isAppearing, bool animated) override;
    void forwardEndAppearanceTransition() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void transition(ViewController *from, ViewController *to, bool forward, bool animated,
                    std::vector<ViewController *> leaving);
    void finishTransition();
    void adopt(ViewController *controller);
    void updateBar();
    void layoutContent();

    std::vector<QPointer<ViewController>> m_stack;
    QWidget *m_container = nullptr;
    NavigationBar *m_bar = nullptr;
    bool m_barHidden = false;
    QPointer<QVariantAnimation> m_transition;
    std::function<void()> m_finishTransition;
    TransitionProvider m_transitionProvider;
};

} // namespace platform
