#include "app/deck/DeckApp.h"

#include "app/cache/CacheManagedObjectContext.h"

#include "app/deck/CardCollectionViewController.h"
#include "app/deck/CardTransition.h"
#include "app/deck/DeckLaunchPresenter.h"
#include "app/deck/JavascriptExecutor.h"
#include "app/launch/AppDelegate.h"

#include <platform/ui/NavigationController.h>

#include <QGuiApplication>

namespace svk {

AppDelegate &DeckApp::appDelegate()
{
    static AppDelegate delegate;
    return delegate;
}

std::shared_ptr<DeckLaunchPresenter> DeckApp::presenter()
{
    static const auto presenter = std::make_shared<DeckLaunchPresenter>();
    return presenter;
}

std::unique_ptr<platform::ViewController> DeckApp::launch()
{
    static bool launched = false;
    // Before the carousel makes its first card page: a sign-out's clearing of the pages' storage
    // that the app was closed owing is made by that page before its own scripts run.
    JavascriptExecutor::sharedInstance().resumeOwedClearing();
    auto carousel = std::make_unique<CardCollectionViewController>();
    carousel->setLaunchPresenter(presenter());
    auto navigation = std::make_unique<platform::NavigationController>(std::move(carousel));
    CardTransition::install(navigation.get());
    presenter()->setNavigationController(navigation.get());
    if (!launched) {
        launched = true;
        // The pages' storage is the screens' entry of the sign-out's list: only they reach the pages.
        static const CustomerDataStores::Installation pageStorage = JavascriptExecutor::installSignOutClearing();
        AppDelegate &delegate = appDelegate();
        delegate.setPresenter(presenter());
        delegate.didFinishLaunching();
        if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            delegate.connectApplicationEvents(*application);
            // The response cache saves each answer as it stores it; one whose save failed waits
            // for the save timer, which the end of the process would cut short.
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { CacheManagedObjectContext::sharedInstance().saveContext(); });
        }
    }
    return navigation;
}

bool DeckApp::openUrl(const QString &link)
{
    return appDelegate().handleOpenURL(link);
}

} // namespace svk
