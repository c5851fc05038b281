/*
 * Keeps a stack of child controllers and swaps their views inside a container below the bar.
 * Methods that change the stack first call finishTransition(), then edit m_stack, then hand over
 * to transition(). That updates the bar, puts the coming view in place, begins the appearance
 * changes and stores the closing work in m_finishTransition. The closing work runs at once without
 * animation, at the end of the animation, or early when finishTransition() is called; it is also
 * what discards the controllers that left. Before the view is loaded, only the stack changes.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <QEvent>
#include <QPalette>
#include <QVariantAnimation>
#include <QWidget>

namespace platform {

NavigationController::NavigationController(std::unique_ptr<ViewController> rootViewController, QObject *parent)
    : ViewController(parent)
{
    if (rootViewController) {
        // m_stack holds QPointers, which own nothing; adopt() makes this controller the QObject
        // parent, and that is what keeps and finally deletes the child.
        adopt(rootViewController.get());
        m_stack.emplace_back(rootViewController.release());
    }
}

NavigationController::~NavigationController() = default;

std::vector<ViewController *> NavigationController::viewControllers() const
{
    std::vector<ViewController *> controllers;
    for (const auto &controller : m_stack) {
        // An entry turns null when its controller is deleted elsewhere, so the result can be
        // shorter than m_stack.
        if (controller)
            controllers.push_back(controller);
    }
    return controllers;
}

ViewController *NavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back().data();
}

ViewController *NavigationController::visibleViewController() const
{
    if (ViewController *presented = presentedViewController())
        return presented;
    return topViewController();
}

NavigationBar *NavigationController::navigationBar()
{
    // The bar is created in loadView(); asking for the view first makes sure that it exists.
    view();
    return m_bar;
}

void NavigationController::loadView()
{
    auto *root = new QWidget;
    // Without this the white Window colour of the palette would not be painted.
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    m_bar = new NavigationBar(root);
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    m_container = new QWidget(root);
    m_container->setObjectName(QStringLiteral("navigationContent"));
    // The root is a plain QWidget, so its resizes are picked up through eventFilter().
    root->installEventFilter(this);
    // Comes before layoutContent(), which finds the root through viewIfLoaded().
    setView(root);
    // Only the top screen loads now; the others load when they come back on top.
    for (const auto &controller : m_stack) {
        QWidget *childView = controller == m_stack.back() ? controller->view() : controller->viewIfLoaded();
        if (!childView)
            continue;
        // A lower screen whose view is already loaded moves into the container as well, but
        // hidden. Reparenting hides a widget, so the top one has to be made visible again.
        childView->setParent(m_container);
        childView->setVisible(controller == m_stack.back());
    }
    updateBar();
    layoutContent();
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewIfLoaded() && event->type() == QEvent::Resize)
        layoutContent();
    return ViewController::eventFilter(watched, event);
}

void NavigationController::layoutContent()
{
    QWidget *root = viewIfLoaded();
    if (!root)
        return;
    const int barHeight = m_barHidden ? 0 : NavigationBar::kHeight;
    // The bar keeps its geometry while hidden; only the container takes over the space. A root 600
    // high gives the container 556 from y 44, or the full 600 from y 0.
    m_bar->setGeometry(0, 0, root->width(), NavigationBar::kHeight);
    m_bar->setVisible(!m_barHidden);
    m_container->setGeometry(0, barHeight, root->width(), root->height() - barHeight);
    for (const auto &controller : m_stack) {
        // Keeps x, which a running slide is moving, and refreshes only the y and the size.
        if (QWidget *childView = controller ? controller->viewIfLoaded() : nullptr)
            childView->setGeometry(QRect(childView->x(), 0, m_container->width(), m_container->height()));
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    (void)animated;
    // Can be set before the view is loaded: layoutContent() then does nothing, and loadView()
    // applies the flag.
    m_barHidden = hidden;
    layoutContent();
}

void NavigationController::adopt(ViewController *controller)
{
    controller->setParent(this);
    controller->m_parentViewController = this;
    // UniqueConnection keeps updateBar() from running twice per change if a controller is adopted
    // again.
    connect(controller, &ViewController::titleChanged, this, &NavigationController::updateBar, Qt::UniqueConnection);
    // The bar listens to the top item by itself; this connection also covers the item below it,
    // whose titles can supply the back button's text.
    connect(controller->navigationItem(), &NavigationItem::changed, this, &NavigationController::updateBar,
            Qt::UniqueConnection);
}

void NavigationController::updateBar()
{
    if (!m_bar || m_stack.empty())
        return;
    ViewController *top = m_stack.back();
    QString backTitle;
    // With a single screen the back title stays empty, which hides the back button.
    if (m_stack.size() > 1) {
        ViewController *previous = m_stack[m_stack.size() - 2];
        NavigationItem *item = previous->navigationItem();
        // The first text that is not empty wins: the item's back title, the item's title, then the
        // controller's title. The fixed word below is the last resort, since an empty text would
        // hide the button although there is a screen to go back to.
        backTitle = !item->backButtonTitle().isEmpty() ? item->backButtonTitle()
                    : !item->title().isEmpty()         ? item->title()
                                                       : previous->title();
        if (backTitle.isEmpty())
            backTitle = QStringLiteral("Tilbake");
    }
    m_bar->showItem(top->navigationItem(), top->title(), backTitle);
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> controller, bool animated)
{
    if (!controller)
        return;
    // Puts the views of a running transition at rest before the current top is read as the leaving
    // screen.
    finishTransition();
    ViewController *from = topViewController();
    ViewController *to = controller.release();
    adopt(to);
    m_stack.emplace_back(to);
    // Nothing is handed over to be deleted: the covered screen stays in the stack.
    transition(from, to, true, animated, {});
}

ViewController *NavigationController::popViewController(bool animated)
{
    finishTransition();
    if (m_stack.size() <= 1)
        return nullptr;
    ViewController *leaving = m_stack.back();
    m_stack.pop_back();
    transition(leaving, topViewController(), false, animated, {leaving});
    // The controller is deleted through deleteLater(), so a caller can still use the pointer
    // before control returns to the event loop, even after a pop without animation.
    return leaving;
}

void NavigationController::popToRootViewController(bool animated)
{
    if (!m_stack.empty())
        popToViewController(m_stack.front(), animated);
}

void NavigationController::popToViewController(ViewController *controller, bool animated)
{
    finishTransition();
    const auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // Neither a controller that is not in the stack nor the one already on top causes a
    // transition.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return;
    ViewController *from = topViewController();
    std::vector<ViewController *> leaving;
    // Popping from A, B, C, D to B collects C and D. Only D and B are animated and told of the
    // appearance change; C is just discarded with D.
    for (auto above = it + 1; above != m_stack.end(); ++above)
        leaving.push_back(*above);
    m_stack.erase(it + 1, m_stack.end());
    transition(from, controller, false, animated, leaving);
}

void NavigationController::setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers, bool animated)
{
    finishTransition();
    // An empty list is ignored, so this call cannot leave the stack empty.
    if (controllers.empty())
        return;
    ViewController *from = topViewController();
    // The old controllers are gathered before the stack is cleared and are deleted when the
    // transition ends. The replacement is animated as a push.
    std::vector<ViewController *> leaving = viewControllers();
    m_stack.clear();
    for (auto &controller : controllers) {
        adopt(controller.get());
        m_stack.emplace_back(controller.release());
    }
    transition(from, topViewController(), true, animated, leaving);
}

void NavigationController::transition(ViewController *from, ViewController *to, bool forward, bool animated,
                                      std::vector<ViewController *> leaving)
{
    // The bar switches to the new top at the start of the transition, not at its end.
    updateBar();
    QWidget *root = viewIfLoaded();
    auto discard = [](const std::vector<QPointer<ViewController>> &controllers) {
        for (const auto &controller : controllers) {
            if (!controller)
                continue;
            // deleteLater() acts only once the event loop runs again, so the view is hidden now to
            // be gone from the screen at once.
            if (QWidget *childView = controller->viewIfLoaded())
                childView->hide();
            controller->deleteLater();
        }
    };
    // Guarded, because a controller may be destroyed while the animation runs.
    std::vector<QPointer<ViewController>> leavingGuards(leaving.begin(), leaving.end());
    if (!root) {
        // Not loaded yet: the stack is all there is; views come when the view loads.
        discard(leavingGuards);
        return;
    }
    // Loads the view of a coming screen that has not been shown before.
    QWidget *toView = to->view();
    toView->setParent(m_container);
    toView->setGeometry(0, 0, m_container->width(), m_container->height());
    toView->show();
    QWidget *fromView = from ? from->viewIfLoaded() : nullptr;

    // Decided once and captured below, so the closing work ends just the appearance changes begun
    // here. While this controller is off screen, the top screen gets its turn later through
    // forwardAppearanceTransition().
    const bool onScreen = isAppeared() || m_appearance == Appearance::Appearing;
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> fromGuard(from), toGuard(to);
    QPointer<QWidget> fromViewGuard(fromView);
    // The leaving view goes back to x 0 after it is hidden, because a slide leaves it displaced.
    // The discard follows the end of the appearance changes, so a leaving controller still hears
    // that it has disappeared.
    m_finishTransition = [this, fromGuard, toGuard, fromViewGuard, leavingGuards, onScreen, discard] {
        if (fromViewGuard) {
            fromViewGuard->hide();
            fromViewGuard->move(0, 0);
        }
        if (toGuard && toGuard->viewIfLoaded())
            toGuard->viewIfLoaded()->move(0, 0);
        if (onScreen) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        discard(leavingGuards);
        m_transition = nullptr;
    };

    // With no view to leave, or the same view on both sides, there is nothing to animate.
    if (!animated || !fromView || fromView == toView) {
        auto finish = std::move(m_finishTransition);
        // Cleared before the call: a screen that pushes from its viewDidAppear gets into
        // finishTransition(), which must not find this work again. A moved-from std::function has
        // no specified content, so it is emptied explicitly.
        m_finishTransition = nullptr;
        finish();
        return;
    }
    // Shared because both callbacks below hold the transition and a std::function must be
    // copyable. A provider that returns null leaves the slide below in charge.
    if (std::shared_ptr<NavigationTransition> custom = m_transitionProvider ? m_transitionProvider(forward, from, to) : nullptr) {
        toView->raise();
        custom->prepare(m_container, fromView, toView);
        custom->step(0.0);
        auto *animation = Animation::animateValue(
            this, 0.0, 1.0, custom->duration(), Animation::Curve::Linear,
            [custom](const QVariant &value) { custom->step(value.toDouble()); },
            [this, custom](bool) {
                custom->finish();
                // This callback and finishTransition() can both reach the closing work; whichever
                // comes first takes it, and the other finds it empty.
                if (auto finish = std::move(m_finishTransition)) {
                    m_finishTransition = nullptr;
                    finish();
                }
            });
        m_transition = qobject_cast<QVariantAnimation *>(animation);
        return;
    }
    // The coming screen slides in over the leaving one (push), or the leaving one slides off to
    // reveal the one below (pop); the one underneath moves a third of the width.
    const int w = m_container->width();
    // The moving screen has to lie on top: the coming one in a push, the leaving one in a pop.
    QWidget *upper = forward ? toView : fromView;
    upper->raise();
    QPointer<QWidget> toViewGuard(toView);
    auto step = [fromViewGuard, toViewGuard, forward, w](const QVariant &value) {
        const double t = value.toDouble();
        // With a width of 300, a push halfway has the coming view at 150 and the leaving one at
        // -50, ending at 0 and -100. A pop halfway has the leaving view at 150 and the one below
        // at -50, ending at 300 and 0.
        if (forward) {
            if (toViewGuard)
                toViewGuard->move(static_cast<int>(w * (1 - t)), 0);
            if (fromViewGuard)
                fromViewGuard->move(static_cast<int>(-w / 3.0 * t), 0);
        } else {
            if (fromViewGuard)
                fromViewGuard->move(static_cast<int>(w * t), 0);
            if (toViewGuard)
                toViewGuard->move(static_cast<int>(-w / 3.0 * (1 - t)), 0);
        }
    };
    // Sets the starting places at once; the coming view was shown at x 0 above and would otherwise
    // cover the container until the first animation step.
    step(0.0);
    auto *animation = Animation::animateValue(this, 0.0, 1.0, kTransitionDuration, Animation::Curve::EaseInOut, step,
                                              [this](bool) {
                                                  if (auto finish = std::move(m_finishTransition)) {
                                                      m_finishTransition = nullptr;
                                                      finish();
                                                  }
                                              });
    m_transition = qobject_cast<QVariantAnimation *>(animation);
}

void NavigationController::finishTransition()
{
    // Ends the animation first; the closing work is then run here only if the animation's own
    // callback has not taken it.
    if (m_transition)
        Animation::finish(m_transition);
    if (auto finish = std::move(m_finishTransition)) {
        m_finishTransition = nullptr;
        finish();
    }
}

void NavigationController::forwardAppearanceTransition(bool isAppearing, bool animated)
{
    // Closes the appearance changes of a running push or pop before new ones begin on the top
    // screen, the only child told of this controller's own appearing or disappearing.
    finishTransition();
    if (ViewController *top = topViewController()) {
        // Calling view() loads a top screen that has no view yet.
        if (isAppearing && top->view())
            top->view()->show();
        top->beginAppearanceTransition(isAppearing, animated);
    }
}

void NavigationController::forwardEndAppearanceTransition()
{
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

} // namespace platform
