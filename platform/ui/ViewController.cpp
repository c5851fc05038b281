/*
 * Runs a screen from loading its view to its deletion after dismissal. view() creates the widget
 * on demand, and the two appearance transition methods move m_appearance through its states and
 * fire the callbacks. Presenting and dismissing work on the outermost container, which holds the
 * links between presenter and presented screen. Both begin the transitions, slide the view if
 * animated, and end the transitions in a closure that runs after the slide, or at once without
 * one.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/Window.h"

#include <QPalette>
#include <QWidget>

namespace platform {

namespace {
// A modal screen slides up over the window, and down again when dismissed.
constexpr double kPresentationDuration = 0.35;
} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

// m_view is a QPointer: if a parent widget has already deleted the view it is null, and deleting
// null does nothing.
ViewController::~ViewController()
{
    // The view may sit in a window or a container; it goes with its controller.
    delete m_view.data();
}

QWidget *ViewController::view()
{
    // m_loading keeps a view() call made inside loadView() from starting the load again; such a
    // call gets null until setView() has run. The flag is cleared before viewDidLoad(), which can
    // use view() normally.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // This also covers an override of loadView() that sets no view.
        if (!m_view) {
            auto *plain = new QWidget;
            plain->setAutoFillBackground(true);
            QPalette palette = plain->palette();
            palette.setColor(QPalette::Window, Qt::white);
            plain->setPalette(palette);
            setView(plain);
        }
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView() {}

void ViewController::setView(QWidget *view)
{
    // metaObject() is virtual, so the name is that of the concrete subclass. A name the view
    // already has is kept.
    m_view = view;
    if (view && view->objectName().isEmpty())
        view->setObjectName(typeName(*metaObject()));
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

NavigationController *ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself.
    for (ViewController *parent = m_parentViewController; parent; parent = parent->m_parentViewController) {
        if (auto *navigation = qobject_cast<NavigationController *>(parent))
            return navigation;
    }
    return nullptr;
}

ViewController *ViewController::presentingViewController() const
{
    // The links sit on the outermost container, so a screen inside a navigation stack gives the
    // same answer as the stack itself.
    return outermostContainer()->m_presentingViewController;
}

ViewController *ViewController::presentedViewController() const
{
    return outermostContainer()->m_presentedViewController;
}

Window *ViewController::window() const { return m_view ? Window::forWidget(m_view) : nullptr; }

ViewController *ViewController::outermostContainer()
{
    ViewController *controller = this;
    while (controller->m_parentViewController)
        controller = controller->m_parentViewController;
    return controller;
}

const ViewController *ViewController::outermostContainer() const
{
    return const_cast<ViewController *>(this)->outermostContainer();
}

void ViewController::present(std::unique_ptr<ViewController> controller, bool animated, std::function<void()> completion)
{
    // On each early return below, the unique_ptr still owns the controller and deletes it, and the
    // completion is not run.
    if (!controller)
        return;
    ViewController *presenter = outermostContainer();
    Window *host = presenter->window();
    if (presenter->m_presentedViewController) {
        qWarning("platform/ui: %s is already presenting a screen; %s is not presented",
                 presenter->metaObject()->className(), controller->metaObject()->className());
        return;
    }
    if (!host) {
        qWarning("platform/ui: %s is in no window; %s is not presented", presenter->metaObject()->className(),
                 controller->metaObject()->className());
        return;
    }

    // From here the presenter owns the controller as its QObject parent. Both links are set before
    // view() is called, because that may run viewDidLoad(), which can then already ask for
    // presentingViewController().
    ViewController *presented = controller.release();
    presented->setParent(presenter);
    presenter->m_presentedViewController = presented;
    presented->m_presentingViewController = presenter;
    QWidget *view = presented->view();
    // Over the full screen the presenter shows through wherever the presented screen leaves it.
    const bool coversPresenter = presented->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    if (!coversPresenter)
        view->setAutoFillBackground(false);
    host->addPresentedView(view);
    host->keysToTheTopScreen();

    // For a full-screen presentation the callbacks come in the order presenter will disappear,
    // presented will appear, presented did appear, presenter did disappear.
    if (coversPresenter)
        presenter->beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);
    // Either controller may be deleted while the slide runs, so the closure checks both before
    // using them.
    QPointer<ViewController> presenterGuard(presenter), presentedGuard(presented);
    auto finish = [presenterGuard, presentedGuard, coversPresenter, completion = std::move(completion)](bool) {
        if (presentedGuard)
            presentedGuard->endAppearanceTransition();
        // If a dismissal has begun during the slide, dismissPresented() has already shown the
        // presenter's view again, and hiding it here would leave it missing.
        if (presenterGuard && coversPresenter) {
            presenterGuard->endAppearanceTransition();
            // Covered screens are not painted, as the platform takes them out of the window.
            if (presenterGuard->m_view && presentedGuard && !presentedGuard->m_beingDismissed)
                presenterGuard->m_view->hide();
        }
        if (completion)
            completion();
    };
    // The view starts one window height down: in a window 800 high it moves from (0, 800) to (0,
    // 0). Without animation the closure, completion included, runs before present() returns.
    if (animated) {
        view->move(0, host->height());
        Animation::animate(view, "pos", QPoint(0, 0), kPresentationDuration, Animation::Curve::EaseOut, std::move(finish));
    } else {
        finish(true);
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    // What this screen presents goes before the screen itself. If A presents B and B presents C,
    // dismiss() on B or C removes C, while on A it removes B and C.
    ViewController *self = outermostContainer();
    if (self->m_presentedViewController) {
        self->dismissPresented(animated, std::move(completion));
    } else if (self->m_presentingViewController) {
        self->m_presentingViewController->dismissPresented(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    ViewController *presented = m_presentedViewController;
    if (!presented || presented->m_beingDismissed)
        return;
    // Set before any callback runs, so a dismiss() called from viewWillDisappear() stops at the
    // check above instead of starting a second dismissal.
    presented->m_beingDismissed = true;
    // Whatever the presented screen presents goes first, at once.
    if (presented->m_presentedViewController)
        presented->dismissPresented(false, {});

    // A presenter that stayed on screen behind an over-full-screen controller never disappeared:
    // it gets no appearance callbacks now either.
    const bool presenterWasCovered = presented->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    // The presenter's view may have been hidden while covered; it must be visible before the slide
    // uncovers it.
    if (m_view)
        m_view->show();
    if (Window *host = window())
        host->keysToTheTopScreen();
    presented->beginAppearanceTransition(false, animated);
    if (presenterWasCovered)
        beginAppearanceTransition(true, animated);
    QPointer<ViewController> presenterGuard(this), presentedGuard(presented);
    auto finish = [presenterGuard, presentedGuard, presenterWasCovered, completion = std::move(completion)](bool) {
        // The callbacks run before the links are cleared, so viewDidDisappear() can still reach
        // the presenter.
        if (presentedGuard) {
            presentedGuard->endAppearanceTransition();
            if (presentedGuard->m_view)
                presentedGuard->m_view->hide();
        }
        if (presenterGuard) {
            if (presenterWasCovered)
                presenterGuard->endAppearanceTransition();
            if (presenterGuard->m_presentedViewController == presentedGuard)
                presenterGuard->m_presentedViewController = nullptr;
        }
        if (presentedGuard) {
            presentedGuard->m_presentingViewController = nullptr;
            // Deletion waits for the event loop, because without animation this may run inside a
            // method of the very screen being dismissed.
            presentedGuard->deleteLater();
        }
        // The presenter's link is cleared by now, so the completion can present the next screen
        // from it.
        if (completion)
            completion();
    };
    QWidget *view = presented->viewIfLoaded();
    if (animated && view) {
        // The view slides down by its parent's height, which takes it wholly below the visible
        // area.
        const int height = view->parentWidget() ? view->parentWidget()->height() : view->height();
        Animation::animate(view, "pos", QPoint(0, height), kPresentationDuration, Animation::Curve::EaseIn, std::move(finish));
    } else {
        finish(true);
    }
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // A repeated begin in the same direction is ignored, but a change of direction midway is
    // accepted: a screen that is still appearing can go straight to viewWillDisappear() without
    // viewDidAppear().
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // Loads the view if needed, so that viewDidLoad() comes before viewWillAppear().
        view();
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    forwardAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // Ends whichever transition is open, with the animated flag its begin stored. With none open
    // it returns without forwarding, so a second end in a row repeats no callback here or in child
    // controllers.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    forwardEndAppearanceTransition();
}

} // namespace platform
