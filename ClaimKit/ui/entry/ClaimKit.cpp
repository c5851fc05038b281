#include "ClaimKit/ui/entry/ClaimKit.h"

#include "ClaimKit/car/CarChatRequests.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/TaskManager.h"
#include "ClaimKit/fetch/DemoDataImports.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/travel/TravelFlow.h"
#include "ClaimKit/ui/entry/ClaimKitScreens.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/CustomNavigationBar.h"
#include "ClaimKit/ui/overview/InsuranceListTableViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/NavigationController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace ck {

namespace {

// The insurance lists the entry has shown and that are still alive (main thread only): the reset
// takes them, and every screen above them, down before the store goes.
std::vector<QPointer<InsuranceListTableViewController>> &shownLists()
{
    static std::vector<QPointer<InsuranceListTableViewController>> lists;
    return lists;
}

void remember(InsuranceListTableViewController *list)
{
    auto &lists = shownLists();
    std::erase_if(lists, [](const auto &shown) { return shown.isNull(); });
    lists.emplace_back(list);
}

// What the chats need of the framework's upper layers, installed once: the car and travel flows'
// master stores; in demo mode, the workshop confirmation stores the demo claim with the incident
// date of the claim being reported. (The calculator step names its demo calculators itself.)
void installChatFlows()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CarChatRequests::setDemoWorkshopConfirmation([](CarChatRequests::SuccessCompletion completion) {
            DemoDataImports::mockConfirmedPSVWorkshopOrder(IncidentReporter::currentReporter().incidentDate(),
                                                           std::move(completion));
        });
        installCarFlow();
        installTravelFlow();
    });
}

std::unique_ptr<InsuranceListTableViewController> listScreen()
{
    // The framework's one claim: the screens are handed it from here.
    auto list = InsuranceListTableViewController::instantiatedInsuranceListTableViewController(
        IncidentReporter::currentReporter());
    remember(list.get());
    return list;
}

} // namespace

void ClaimKit::addConsoleOutputIfNone()
{
    if (Logger::outputs().empty())
        Logger::addOutput(std::make_shared<ConsoleLoggerOutput>());
}

void ClaimKit::performInternalSetup(std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate)
{
    setFrameworkDelegate(std::move(frameworkDelegate));
    addConsoleOutputIfNone();
    installClaimKitScreens();
    installChatFlows();
}

void ClaimKit::presentInsuranceList(platform::ViewController *from, bool animated,
                                    std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate,
                                    std::function<void()> completion)
{
    performInternalSetup(std::move(frameworkDelegate));
    auto navigation = std::make_unique<platform::NavigationController>(listScreen());
    CustomNavigationBar::setup(*navigation->navigationBar());
    // The bar is transparent: behind it, the framework's background rather than the platform's.
    QWidget *root = navigation->view();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, SVKFFColor::offWhite());
    root->setPalette(palette);
    if (from)
        from->present(std::move(navigation), animated, std::move(completion));
}

void ClaimKit::pushInsuranceList(platform::NavigationController *onto, bool animated,
                                 std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate)
{
    performInternalSetup(std::move(frameworkDelegate));
    auto list = listScreen();
    if (onto)
        onto->pushViewController(std::move(list), animated);
}

void ClaimKit::resetDatabase()
{
    addConsoleOutputIfNone();
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        resetOnMainThread();
        return;
    }
    // The screens and the store's main context belong to the main thread.
    platform::MainQueue::async([] { resetOnMainThread(); });
}

void ClaimKit::resetOnMainThread()
{
    for (const QPointer<InsuranceListTableViewController> &list : shownLists()) {
        if (!list)
            continue;
        list->prepareForDatabaseReset();
        platform::NavigationController *navigation = list->navigationController();
        if (navigation && navigation->presentingViewController()) {
            // Presented by the entry: the list's navigation controller goes with everything on it.
            navigation->dismiss(false);
        } else if (navigation) {
            // Pushed onto the host's stack: back to the screen below the list.
            const auto stack = navigation->viewControllers();
            const auto position = std::find(stack.begin(), stack.end(), list.data());
            if (position != stack.begin() && position != stack.end())
                navigation->popToViewController(*(position - 1), false);
        }
    }
    std::erase_if(shownLists(), [](const auto &shown) { return shown.isNull(); });
    // The claim being reported and its risk belong to the customer who leaves; a step still
    // preparing its content finds none rather than reading an object of the store that goes.
    IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
    // Fetches still queued for the customer who leaves would fill the new store with their data.
    TaskManager::sharedManager().cancelAllTasks();
    resetStore();
}

void ClaimKit::resetStore()
{
    // At once, even with a fetch under way (it cannot be stopped, and it may wait for its answer up to
    // the session's time limit): a later customer's screens, which open after this, must find the
    // store empty, and nothing may reset it under them. The fetch's answer keeps nothing: it is
    // refused as of a session that has ended (NetworkRequest::sessionMark), and an import it had begun
    // on the store that goes saves nothing into the next one (DataManager::saveChildContext).
    // Nothing stored (a launch that empties what an ended session may have left): nothing to do.
    DataManager &manager = DataManager::sharedManager();
    if (manager.storeExists())
        manager.resetDatabase();
}

} // namespace ck
