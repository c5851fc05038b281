#include "OverviewScreenFixture.h"

#include "ClaimKit/car/CIIntroContentProviderStore.h"
#include "ClaimKit/car/CarChatRequests.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "platform/ui/NavigationBar.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

using namespace ck;

namespace entrytest {

using FrameworkEntry = OverviewScreenTest;

QString databaseFile(const QTemporaryDir &documents)
{
    return QDir(documents.path()).filePath(QStringLiteral("Solvarkin_Meld_Skade.sqlite"));
}

// Each presentation keeps its host as the framework's delegate, replacing the one before, and the
// console output is registered only when no output is.
TEST_F(FrameworkEntry, KeepsTheHostAndAddsTheConsoleOutputOnlyWhenThereIsNone)
{
    overviewHost->demo = true;
    presentList();
    EXPECT_EQ(frameworkDelegate(), overviewHost);
    ASSERT_EQ(Logger::outputs().size(), 1u) << "the test's recorder stays the only output";
    EXPECT_EQ(Logger::outputs().front()->identifier(), QStringLiteral("Test Recorder"));

    window->rootViewController()->dismiss(false);
    auto second = std::make_shared<OverviewHost>();
    second->demo = true;
    Logger::removeAllOutputsForTesting();
    ClaimKit::presentInsuranceList(window->rootViewController(), false, second);
    EXPECT_EQ(frameworkDelegate(), second);
    ASSERT_EQ(Logger::outputs().size(), 1u);
    EXPECT_EQ(Logger::outputs().front()->identifier(), QStringLiteral("Console Logger"));
    ClaimKit::resetDatabase();
    EXPECT_EQ(frameworkDelegate(), second) << "a reset keeps the host";
    Logger::removeAllOutputsForTesting();
    log = RecordingLogOutput::install();
}

// The host logs out while the list is on screen (its session ends, then it resets the store): the
// list goes first, then the database files, at once; nothing that was under way touches the store
// afterwards.
TEST_F(FrameworkEntry, ResetWhileTheListIsShownTakesTheListDownFirst)
{
    auto *list = presentList();
    ASSERT_TRUE(list);
    const QPointer<InsuranceListTableViewController> guard(list);
    // Reset while the first fetches are still under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(databaseFile(documents)); }, kWaitMs));
    overviewHost->signOut();
    ClaimKit::resetDatabase();
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
    EXPECT_FALSE(QFile::exists(databaseFile(documents)));
    // The fetch under way ends; the list is deleted, and nothing opens the store again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() && TaskManager::sharedManager().unfinishedTaskCount() == 0; },
                                kWaitMs));
    EXPECT_FALSE(QFile::exists(databaseFile(documents)));
    EXPECT_EQ(overviewHost->dismissals, 0) << "the host took the list down itself";
    // The queued fetches were dropped with the customer's store.
    EXPECT_FALSE(requestedPaths().contains(QStringLiteral("/ip-web/forsikringer/72380952/risikoer/83027466")));

    // The framework opens again on an empty store.
    overviewHost->demo = true;
    auto *again = presentList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(again) == 2; }, kWaitMs));
}

TEST_F(FrameworkEntry, ResetWhileAChatIsShownTakesTheChatDownToo)
{
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleCards().size() == 2; }, kWaitMs));
    QTest::mouseClick(visibleCards()[0], Qt::LeftButton);
    platform::NavigationController *navigation = list->navigationController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 2 && !navigation->isTransitioning(); },
                                kWaitMs));
    const QPointer<ChatViewController> chat(qobject_cast<ChatViewController *>(navigation->topViewController()));
    ASSERT_TRUE(chat);

    // From another thread: the reset goes to the main thread.
    QThread *worker = QThread::create([] { ClaimKit::resetDatabase(); });
    worker->start();
    ASSERT_TRUE(worker->wait(kWaitMs));
    delete worker;
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.isNull() && !window->rootViewController()->presentedViewController(); },
                                kWaitMs));
    // Once what was under way has ended, the store holds nothing of the customer who left (the
    // chat's last steps may open a new, empty store).
    ASSERT_TRUE(QTest::qWaitFor([&] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, kWaitMs));
    const auto context = DataManager::sharedManager().managedObjectContext();
    EXPECT_TRUE(Insurance::fetchAll(context).empty());
    EXPECT_TRUE(Claim::fetchAll(context).empty());
}

QStringList storedInsuranceNumbers()
{
    QStringList numbers;
    for (const auto &risc : Risc::fetchAll(DataManager::sharedManager().managedObjectContext()))
        numbers << risc->insuranceNumber();
    numbers.sort();
    return numbers;
}

// "Logg ut" while the first customer's claims answers are held (the host's session ends, then it
// resets the framework's store), and a second customer signs in and opens "Meld skade" before they
// come: his list shows none of the first customer's insurances, and the first customer's answers,
// let go later, take nothing away from under his list.
TEST_F(FrameworkEntry, TheNextCustomerSeesNothingOfOneWhoseAnswersWereUnderWayAtTheSignOut)
{
    visitAndClose(); // the first customer's car and travel insurance are in the store
    const QStringList held{QStringLiteral("/ip-web/kunde"), QStringLiteral("/ip-web/forsikringer"),
                           QStringLiteral("/ip-web/skader")};
    for (const QString &path : held)
        ASSERT_TRUE(sandbox.holdAnswers(path));
    sandbox.clearRequests();
    ASSERT_TRUE(presentList());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &entry : sandbox.arrivedRequests())
                if (held.contains(entry.toObject().value("path").toString()))
                    return true;
            return false;
        },
        kWaitMs))
        << "the first customer's fetch is under way";

    overviewHost->signOut();
    const auto resets = [&] { return log->messages(LogLevel::Warn).count(QStringLiteral("Resetting ClaimKit database!")); };
    const qsizetype resetsBefore = resets();
    ClaimKit::resetDatabase();
    ASSERT_FALSE(window->rootViewController()->presentedViewController());

    // The second customer's sign-in: the host's next session, whose back end answers for him.
    auto second = std::make_shared<OverviewHost>();
    while (second->sessionMark() <= overviewHost->sessionMark())
        second->signOut();
    second->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/overview/other-customer/"));
    ClaimKit::presentInsuranceList(window->rootViewController(), false, second);
    auto *navigation = qobject_cast<platform::NavigationController *>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(navigation);
    const QPointer<InsuranceListTableViewController> list(
        qobject_cast<InsuranceListTableViewController *>(navigation->viewControllers().front()));
    ASSERT_TRUE(list);
    EXPECT_EQ(resets() - resetsBefore, 1) << "the store is reset before the second customer's screens open";
    EXPECT_LE(rowCount(list), 0) << "the first customer's insurances shown";
    EXPECT_EQ(storedInsuranceNumbers(), QStringList());
    EXPECT_FALSE(Customer::loggedInCustomer());
    shot(QStringLiteral("next-customer-while-answers-held"));

    for (const QString &path : held)
        ASSERT_TRUE(sandbox.letAnswersGo(path));
    // The first customer's answer keeps nothing; the second customer's fetches, queued behind it,
    // fill his list.
    ASSERT_TRUE(QTest::qWaitFor([] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list && !list->acitvityIndicator()->isAnimating() && visibleCards().size() == 1; },
                                kWaitMs));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), navigation) << "his list is still up";
    EXPECT_EQ(resets() - resetsBefore, 1) << "no reset under the second customer's list";
    EXPECT_TRUE(QFile::exists(databaseFile(documents)));
    EXPECT_EQ(storedInsuranceNumbers(), QStringList{QStringLiteral("72380958")});
    ASSERT_TRUE(Customer::loggedInCustomer());
    EXPECT_EQ(Customer::loggedInCustomer()->firstName(), QStringLiteral("Nils"));
    EXPECT_FALSE(shownAlert());
    shot(QStringLiteral("next-customer-after-late-answers"));
}

// The entry installs the demo workshop confirmation: in demo mode a confirmed workshop order
// stores the demo claim with the incident date of the claim being reported.
TEST_F(FrameworkEntry, DemoWorkshopConfirmationStoresTheDemoClaim)
{
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(list) == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Claim::fetchAll(DataManager::sharedManager().managedObjectContext()).empty(); },
                                kWaitMs));
    const QDateTime incident = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
    IncidentReporter::currentReporter().registerIncidentDate(incident);
    bool done = false;
    CarChatRequests::confirmPSVWorkshopOrder(QStringLiteral("72380951"), QStringLiteral("1"), QStringLiteral("case"), {},
                                            [&](bool success, const std::optional<RequestError> &error) {
                                                EXPECT_TRUE(success);
                                                EXPECT_FALSE(error);
                                                done = true;
                                            });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    const auto claims = Claim::fetchAll(DataManager::sharedManager().managedObjectContext());
    ASSERT_EQ(claims.size(), 1u) << "the demo claim replaces the claims list";
    EXPECT_EQ(claims.front()->claimDate(), incident);
    EXPECT_TRUE(claims.front()->isActive());
    bool isNumber = false;
    EXPECT_GE(claims.front()->claimRunningNumber().toInt(&isNumber), 2);
    EXPECT_TRUE(isNumber);
}

// Pushed onto a host's own navigation controller: the list keeps the host's bar, and a reset
// takes the stack back to the host's screen below the list.
TEST_F(FrameworkEntry, PushedOntoTheHostsStackAndTakenBackOnReset)
{
    overviewHost->demo = true;
    auto hostStack = std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>());
    platform::NavigationController *stack = hostStack.get();
    window->setRootViewController(std::move(hostStack));
    const auto look = stack->navigationBar()->appearance().backgroundColor;
    ClaimKit::pushInsuranceList(stack, false, overviewHost);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    auto *list = qobject_cast<InsuranceListTableViewController *>(stack->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(frameworkDelegate(), overviewHost);
    EXPECT_EQ(stack->navigationBar()->appearance().backgroundColor, look);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(list) == 2; }, kWaitMs));

    ClaimKit::resetDatabase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->viewControllers().size() == 1 && !stack->isTransitioning(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(databaseFile(documents)); }, kWaitMs));
}

// A logout while a car chat prepares its first message: the message's work, already queued, runs
// after the store has gone. It finds no claim under way instead of reading the leaving customer's
// car from the store that went (this crashed).
TEST_F(FrameworkEntry, AStepPreparingItsMessageDuringAResetFindsNoClaimUnderWay)
{
    const auto context = DataManager::sharedManager().managedObjectContext();
    auto car = CIRisc::create(context);
    car->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
    IncidentReporter::currentReporter().prepareForCreatingReport(car);

    std::optional<QString> failure;
    bool answered = false;
    QThread *worker = QThread::create([&] {
        CIIntroContentProviderStore::MakeAndRegistrationProvider(IncidentReporter::currentReporter()).prepareContent(
            [&](EmbedableContentPtr, OptionalError error) {
                failure = error ? std::optional<QString>(error->description()) : std::nullopt;
                answered = true;
            });
    });
    worker->start();
    ASSERT_TRUE(worker->wait(kWaitMs));
    delete worker;
    ClaimKit::resetDatabase(); // before the queued work gets its turn on the main thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
    EXPECT_EQ(failure, QStringLiteral("IncidentReporter not prepeared with risc"));
    EXPECT_EQ(car->make(), QStringLiteral("Volvo")) << "an object still held reads its values after the reset";
}

} // namespace entrytest
