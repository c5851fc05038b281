#pragma once

#include "app/launch/LaunchPresenter.h"

#include <platform/ui/NavigationController.h>

#include <QPointer>

namespace svk {

// The launch's and the session ends' screens: the app's navigation (the carousel at its root), its
// alerts, the detail screens that deep links open, the claims framework's screens presented over it
// and the first-run location question. Main thread.
class DeckLaunchPresenter : public LaunchPresenter {
public:
    explicit DeckLaunchPresenter(platform::NavigationController *navigation = nullptr);

    void setNavigationController(platform::NavigationController *navigation) { m_navigation = navigation; }
    platform::NavigationController *navigationController() const { return m_navigation; }

    void popToRoot(bool animated) override;
    void afterPagesCleared(std::function<void()> then) override;
    void showAlert(const QString &title, const std::optional<QString> &message, const QString &button) override;
    bool pushCardDetail(const CardPtr &card, bool animated) override;
    void dismissFrameworkScreens(std::function<void()> done) override;
    // Deletes the framework's store on the main thread, after its screens are gone (there is no
    // entry class of the framework yet: its data manager is reset directly).
    void resetFrameworkDatabase() override;
    void askLocationPermission(std::function<void(bool granted)> answer) override;

    static constexpr char LOCATION_QUESTION_TITLE[] = "Bruke posisjonen din?";

private:
    QPointer<platform::NavigationController> m_navigation;
};

} // namespace svk
