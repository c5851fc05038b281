/*
 * Carries out the steps of launch and sign-out that need the screen, on a navigation that is held
 * weakly because it is set later and may go first. Without one, pops do nothing, a card push
 * reports false and alerts are presented without a parent. Waiting for cleared pages is left to
 * the Javascript bridge, and the store's reset to the claims framework.
 */
#include "app/deck/DeckLaunchPresenter.h"

#include "app/deck/CardViewController.h"
#include "app/deck/JavascriptExecutor.h"

#include "ClaimKit/ui/entry/ClaimKit.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Window.h>

namespace svk {

DeckLaunchPresenter::DeckLaunchPresenter(platform::NavigationController *navigation)
    : m_navigation(navigation)
{
}

void DeckLaunchPresenter::popToRoot(bool animated)
{
    if (m_navigation)
        m_navigation->popToRootViewController(animated);
}

void DeckLaunchPresenter::afterPagesCleared(std::function<void()> then)
{
    JavascriptExecutor::sharedInstance().afterClearing(std::move(then));
}

void DeckLaunchPresenter::showAlert(const QString &title, const std::optional<QString> &message, const QString &button)
{
    platform::Alert alert(title, message.value_or(QString()));
    alert.addAction({button, platform::Alert::ActionStyle::Cancel, {}});
    QWidget *parent = nullptr;
    if (m_navigation && m_navigation->viewIfLoaded())
        parent = m_navigation->viewIfLoaded()->window();
    alert.present(parent);
}

bool DeckLaunchPresenter::pushCardDetail(const CardPtr &card, bool animated)
{
    // False tells the caller that no detail screen was opened.
    if (!m_navigation || !card)
        return false;
    auto detail = std::make_unique<CardViewController>();
    // The card goes in before the push: the detail screen reads it once, in viewDidLoad, and would
    // stay empty if it came later.
    detail->setCard(card);
    m_navigation->pushViewController(std::move(detail), animated);
    return true;
}

void DeckLaunchPresenter::dismissFrameworkScreens(std::function<void()> done)
{
    platform::ViewController *presented = m_navigation ? m_navigation->presentedViewController() : nullptr;
    // With nothing presented, `done` runs inside this call; otherwise it is handed to the
    // dismissal. Callers must cope with both.
    if (!presented) {
        if (done)
            done();
        return;
    }
    m_navigation->dismiss(false, std::move(done));
}

void DeckLaunchPresenter::resetFrameworkDatabase()
{
    // Checked only where Qt's assertions are compiled in; elsewhere the caller alone keeps this
    // rule.
    Q_ASSERT(platform::MainQueue::isCurrent());
    // The entry takes down the framework's screens that are still up and its queued fetches
    // before the store goes.
    ck::ClaimKit::resetDatabase();
}

void DeckLaunchPresenter::askLocationPermission(std::function<void(bool granted)> answer)
{
    // After the launch, once the window is up.
    QPointer<platform::NavigationController> navigation = m_navigation;
    // Captures the weak navigation and the answer instead of `this`, so the question does not
    // depend on the presenter's lifetime. `answer` is called without a test and must not be empty.
    platform::MainQueue::async([navigation, answer] {
        platform::Alert alert(QString::fromUtf8(LOCATION_QUESTION_TITLE),
                              QStringLiteral("Solvarkin bruker posisjonen mens appen er i bruk, for å vise deg "
                                             "tilbud og reisekort for landet du er i."));
        alert.addAction({QStringLiteral("Ikke tillat"), platform::Alert::ActionStyle::Cancel, [answer] { answer(false); }});
        alert.addAction({QStringLiteral("Tillat"), platform::Alert::ActionStyle::Default, [answer] { answer(true); }});
        QWidget *parent = navigation && navigation->viewIfLoaded() ? navigation->viewIfLoaded()->window() : nullptr;
        alert.present(parent);
    });
}

} // namespace svk
