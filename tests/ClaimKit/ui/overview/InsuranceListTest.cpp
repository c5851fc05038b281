#include "OverviewScreenFixture.h"

#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/TableView.h"

#include "LateTrafficCheck.h"
#include "ManualClock.h"

#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <QTest>

using namespace ck;

namespace insurancelisttest {

using InsuranceList = OverviewScreenTest;

QStringList cardTitles(const std::vector<RiscTableViewCell *> &cards)
{
    QStringList titles;
    for (auto *card : cards)
        titles << card->title()->text();
    return titles;
}

// Against the sandbox: the customer, insurances, risks and claims are fetched through the task
// queue, and the list shows the car card and then the travel card (by product risk number), each
// with its open claim.
TEST_F(InsuranceList, ShowsTheCustomersCarAndTravelInsurancesWithTheirClaims)
{
    auto *list = presentList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->acitvityIndicator()->isAnimating()) << "nothing stored yet: the first load shows the indicator";
    // The stored cards show as they come in; the indicator turns until the customer fetch is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->acitvityIndicator()->isAnimating(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(list) == 2 && visibleCards().size() == 2; }, kWaitMs));
    EXPECT_TRUE(std::dynamic_pointer_cast<CIRisc>(list->riscsTableViewDataSource()->riscs()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<TIRisc>(list->riscsTableViewDataSource()->riscs()[1]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visibleCards()[0]->claimsListView()->rows().empty(); }, kWaitMs));
    EXPECT_FALSE(list->emptyInsuranceListView()->isVisible());
    EXPECT_FALSE(shownAlert());

    const auto cards = visibleCards();
    EXPECT_EQ(cardTitles(cards), (QStringList{"EL 12345", "Reiseforsikring"}));
    EXPECT_EQ(cards[0]->subtitle()->text(), QStringLiteral("Tesla Model Y Long Range 2022"));
    EXPECT_EQ(cards[0]->rightTitleValue()->text(), QStringLiteral("31.03.2027"));
    // The car's one active claim (the closed one is left out), with the header sentence.
    EXPECT_EQ(cards[0]->claimsListView()->claimsHeaderLabel()->text(), QStringLiteral("Du har en pågående sak med denne forsikringen"));
    ASSERT_EQ(cards[0]->claimsListView()->rows().size(), 1u);
    ClaimStatusView *row = cards[0]->claimsListView()->rows().front();
    EXPECT_EQ(row->claimIndex()->text(), QStringLiteral("1"));
    EXPECT_EQ(row->claimNumberLabel()->text(), QStringLiteral("72380951,3"));
    EXPECT_EQ(row->incidentDescriptionLabel()->text(), QStringLiteral("Parkeringsskade på bakre støtfanger"));
    EXPECT_EQ(cards[1]->claimsListView()->rows().size(), 1u);
    EXPECT_TRUE(cards[1]->rightTitle()->text().isEmpty());

    const QStringList paths = requestedPaths();
    for (const char *path : {"/ip-web/kunde", "/ip-web/forsikringer", "/ip-web/forsikringer/72380951/risikoer/83027465",
                             "/ip-web/forsikringer/72380952/risikoer/83027466", "/ip-web/skader"})
        EXPECT_TRUE(paths.contains(QString::fromLatin1(path))) << path;
    // The framework's bar: the host's "Lukk" on the left, the title in the kit's colours.
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("navigationLeftButton0")));
    shot(QStringLiteral("sandbox"));
}

// In demo mode the demo customer's insurances and claims come from the framework's own data:
// the same cards, and no request reaches the back end.
TEST_F(InsuranceList, DemoModeShowsTheDemoCustomerWithoutTheBackEnd)
{
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(list) == 2 && visibleCards().size() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleCards()[1]->claimsListView()->rows().size() == 1; }, kWaitMs));
    EXPECT_EQ(cardTitles(visibleCards()), (QStringList{"EL 12345", "Reiseforsikring"}));
    EXPECT_TRUE(backEndRequests().isEmpty());
    shot(QStringLiteral("demo"));
}

// A tap on an insurance in force opens the claim chat for it; an expired one tells the customer
// that no claim can be reported.
TEST_F(InsuranceList, ATapOnAnInsuranceInForceOpensItsChat)
{
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleCards().size() == 2; }, kWaitMs));

    // Expired a second ago: an alert, no chat.
    auto travel = list->riscsTableViewDataSource()->riscs()[1];
    travel->setValue(QStringLiteral("effectiveUntillDate"), QDateTime::currentDateTime().addSecs(-1));
    QTest::mouseClick(visibleCards()[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }, kWaitMs));
    EXPECT_EQ(shownAlert()->text(), QStringLiteral("Beklager"));
    EXPECT_EQ(shownAlert()->informativeText(), QStringLiteral("Det er dessverre ikke mulig å melde skade for denne forsikringen."));
    shownAlert()->buttons().front()->click();
    EXPECT_EQ(list->navigationController()->viewControllers().size(), 1u);

    QTest::mouseClick(visibleCards()[0], Qt::LeftButton);
    platform::NavigationController *navigation = list->navigationController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 2 && !navigation->isTransitioning(); },
                                kWaitMs));
    auto *chat = qobject_cast<ChatViewController *>(navigation->topViewController());
    ASSERT_TRUE(chat);
    // The chat runs its steps for the tapped car: its first message arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *model = chat->chatTableViewViewModel();
        return model && model->elementCount() > 0 && model->elementAt(0)->isDisplayedOnce;
    }, kWaitMs));
    shot(QStringLiteral("chat-opened"));
}

// Bad answers from the back end: an empty customer shows the empty state; a failed fetch (401,
// 500, a reply of the wrong shape, no network) one alert, no indicator and no empty state; a risk the cards
// cannot show and a claim of an unknown status are left out.
TEST_F(InsuranceList, EmptyCustomerFailedFetchesAndUnknownKindsNeverBreakTheList)
{
    struct Case {
        const char *name;
        const char *base;
        bool alert;
        bool empty;
    };
    const Case cases[] = {
        {"empty", "https://www.solvarkin.test/__sandbox/overview/empty/", false, true},
        {"foreign-risk", "https://www.solvarkin.test/__sandbox/overview/foreign-risk/", false, true},
        {"unauthorized", "https://www.solvarkin.test/__sandbox/overview/unauthorized/", true, false},
        {"server-error", "https://www.solvarkin.test/__sandbox/overview/server-error/", true, false},
        {"wrong-shape", "https://www.solvarkin.test/__sandbox/overview/wrong-shape/", true, false},
        {"no-network", "https://nowhere.solvarkin.test:1/", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        overviewHost->baseURL = QUrl(QString::fromLatin1(c.base));
        auto *list = presentList();
        ASSERT_TRUE(list);
        if (c.alert) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }, 30000));
            EXPECT_EQ(shownAlert()->text(), QStringLiteral("Beklager"));
            EXPECT_EQ(shownAlert()->informativeText(), QStringLiteral("Noe galt skjedde når vi skulle hente forsikringene dine."));
            const auto logged = log->lines();
            EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const auto &line) {
                return line.level == LogLevel::Error && line.prefix.contains(QStringLiteral("fetchCustomerData()"));
            }));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->emptyInsuranceListView()->isVisible(); }, kWaitMs));
            EXPECT_FALSE(shownAlert());
        }
        EXPECT_EQ(rowCount(list), 0);
        EXPECT_TRUE(visibleCards().empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->acitvityIndicator()->isAnimating(); }, kWaitMs));
        if (c.alert) {
            // Whatever the customer has is unknown: the list stays empty, without the offer made
            // to a customer who has nothing, also after the claims fetch has reloaded it.
            ASSERT_TRUE(QTest::qWaitFor([] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, 30000));
            bool marker = false;
            platform::MainQueue::async([&marker] { marker = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
            EXPECT_FALSE(list->emptyInsuranceListView()->isVisible());
        }
        shot(QString::fromLatin1(c.name));
        if (QMessageBox *alert = shownAlert())
            alert->buttons().front()->click();
    }
}

// A failed fetch keeps the insurances the store holds from an earlier visit, without the offer
// of the empty state.
TEST_F(InsuranceList, AFailedFetchKeepsTheStoredInsurances)
{
    ASSERT_NO_FATAL_FAILURE(visitAndClose());

    overviewHost->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/overview/server-error/"));
    auto *list = presentList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->acitvityIndicator()->isAnimating()) << "the stored cards show at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert() != nullptr; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, 30000));
    bool marker = false;
    platform::MainQueue::async([&marker] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));
    EXPECT_EQ(rowCount(list), 2);
    EXPECT_EQ(cardTitles(visibleCards()), (QStringList{"EL 12345", "Reiseforsikring"}));
    EXPECT_FALSE(list->emptyInsuranceListView()->isVisible());
    shownAlert()->buttons().front()->click();
}

// The empty state's button asks the host to open the insurer's car insurance page.
TEST_F(InsuranceList, TheEmptyStatesButtonOpensTheCarInsurancePage)
{
    overviewHost->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/overview/empty/"));
    auto *list = presentList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->emptyInsuranceListView()->isVisible(); }, kWaitMs));
    auto *button = list->emptyInsuranceListView()->findChild<QAbstractButton *>(QStringLiteral("buyInsuranceButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(overviewHost->opened(), QList<QUrl>{FrameworkConfig::SolvarkinWebPageURLS::carInsuranceWebPage()});
    // The claims are fetched as the list appears, and may still be on their way when the empty list
    // shows: the test ends once they have come.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(kWaitMs));
}

// The host's left bar button: "Lukk" dismisses the list and then tells the host; "Logg ut" only
// asks the host; no answer, no button.
TEST_F(InsuranceList, TheHostsLeftBarButton)
{
    overviewHost->demo = true;
    presentList();
    auto *close = window->findChild<QPushButton *>(QStringLiteral("navigationLeftButton0"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("Lukk"));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overviewHost->dismissals == 1; }, kWaitMs));
    EXPECT_FALSE(window->rootViewController()->presentedViewController());

    overviewHost->leftButton = InsuranceListLeftBarButtonType::LogoutButton;
    presentList();
    auto *logout = window->findChild<QPushButton *>(QStringLiteral("navigationLeftButton0"));
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->text(), QStringLiteral("Logg ut"));
    QTest::mouseClick(logout, Qt::LeftButton);
    EXPECT_EQ(overviewHost->logouts, 1);
    EXPECT_TRUE(window->rootViewController()->presentedViewController()) << "the host decides what follows";
    window->rootViewController()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->rootViewController()->presentedViewController(); }, kWaitMs));

    overviewHost->leftButton = std::nullopt;
    auto *list = presentList();
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), nullptr);
}

} // namespace insurancelisttest

namespace insurancelisttest {

// The car chat opened from the list, as the demo customer meets it: the intro lists each coverage
// once, and after every answer the next question's answers lie wholly inside the window.
TEST_F(InsuranceList, TheCarChatFromTheListKeepsEveryQuestionsAnswersInTheWindow)
{
    ManualClockInstalled installed;
    auto waitFor = [&](const std::function<bool()> &condition) {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            installed.clock->advance(0.1);
            return condition();
        }, kWaitMs);
    };
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return visibleCards().size() == 2; }));
    QTest::mouseClick(visibleCards()[0], Qt::LeftButton);
    platform::NavigationController *navigation = list->navigationController();
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2 && !navigation->isTransitioning(); }));
    auto *chat = qobject_cast<ChatViewController *>(navigation->topViewController());
    ASSERT_TRUE(chat);
    platform::TableView *table = chat->chatTableView();

    // The answer button titled `title` of the question shown, once its whole answer area lies
    // inside the window.
    auto answerInView = [&](const QString &title) -> QAbstractButton * {
        QWidget *area = table->tableFooterView();
        if (!area || !area->isVisible() || table->isScrollAnimating())
            return nullptr;
        const QRect seen = QRect(table->viewport()->mapTo(window.get(), QPoint(0, 0)), table->viewport()->size()) & window->rect();
        if (!seen.contains(QRect(area->mapTo(window.get(), QPoint(0, 0)), area->size())))
            return nullptr;
        for (auto *button : area->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text() == title)
                return button;
        return nullptr;
    };
    // Each question by the answer the customer gives it; the last is only looked at (the fourth
    // answer of "Hva slags skade gjelder det?").
    const QStringList answers{QStringLiteral("I dag"), QStringLiteral("Hopp over bildet"),
                              QStringLiteral("Kollisjon eller påkjørsel"), QStringLiteral("Påkjørsel av dyr")};
    for (const QString &answer : answers) {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitFor([&] { return (button = answerInView(answer)) != nullptr; })) << qPrintable(answer);
        shot(QStringLiteral("car-chat-answers-%1").arg(answers.indexOf(answer) + 1));
        if (answer == answers.front()) {
            // The intro, still on screen, lists what the car's insurance covers, each once.
            QString shown;
            for (auto *label : table->findChildren<platform::Label *>())
                if (label->isVisible())
                    shown += label->text() + u'\n';
            EXPECT_EQ(shown.count(QStringLiteral("Kollisjon og utforkjøring")), 1) << qPrintable(shown);
            EXPECT_EQ(shown.count(QStringLiteral("Leiebil i inntil 30 dager")), 1) << qPrintable(shown);
        }
        if (answer != answers.back())
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

} // namespace insurancelisttest

namespace insurancelisttest {

// The location question each claim chat asks while the location is refused, wherever it shows:
// over the window or in a window of its own.
std::vector<QMessageBox *> locationQuestionsShown()
{
    std::vector<QMessageBox *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->text() == QStringLiteral("Tilgang til din lokasjon"))
            shown.push_back(box);
    return shown;
}

// The location question belongs to the chat that asked it: it shows modal over the chat's window,
// it goes when the chat is taken away, a second chat shows its own and no more, and once the
// host has closed the list no question is left to hold the window's input (the host's screens
// answer again).
TEST_F(InsuranceList, TheLocationQuestionGoesWithTheChatThatAskedIt)
{
    // The location refused for this test; the status it had comes back, and a question left over
    // goes, however the test ends.
    struct LocationRefused {
        platform::AuthorizationStatus before = platform::LocationManager::authorizationStatus();
        LocationRefused() { platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::Denied); }
        ~LocationRefused()
        {
            platform::LocationManager::setAuthorizationStatus(before);
            for (QMessageBox *box : locationQuestionsShown())
                delete box;
        }
    } refused;
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleCards().size() == 2; }, kWaitMs));
    platform::NavigationController *navigation = list->navigationController();
    auto openChat = [&](int card) {
        QTest::mouseClick(visibleCards()[card], Qt::LeftButton);
        return QTest::qWaitFor([&] { return navigation->viewControllers().size() == 2 && !navigation->isTransitioning(); },
                               kWaitMs);
    };

    // The car's chat asks, modal over the window.
    ASSERT_TRUE(openChat(0));
    ASSERT_TRUE(QTest::qWaitFor([] { return locationQuestionsShown().size() == 1; }, kWaitMs));
    QMessageBox *question = locationQuestionsShown().front();
    EXPECT_TRUE(question->parentWidget() && question->parentWidget()->window() == window.get()) << "not over the chat";
    EXPECT_TRUE(question->windowHandle() && question->windowHandle()->transientParent() == window->windowHandle())
        << "not modal over the chat's window";
    // The chat taken away under its question (the customer's clicks stay with the question, modal
    // over the window): the question went with the chat.
    navigation->popViewController(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 1 && !navigation->isTransitioning(); },
                                kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return locationQuestionsShown().empty(); }, kWaitMs)) << "the car chat's question stayed";

    // The travel chat asks its own, and only that one shows.
    ASSERT_TRUE(openChat(1));
    ASSERT_TRUE(QTest::qWaitFor([] { return !locationQuestionsShown().empty(); }, kWaitMs));
    EXPECT_EQ(locationQuestionsShown().size(), 1u);

    // The host closes the list over the travel chat (as the app does when the session ends):
    // nothing of either chat is left on screen, and nothing holds the window's input.
    bool dismissed = false;
    window->rootViewController()->dismiss(true, [&] { dismissed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return locationQuestionsShown().empty(); }, kWaitMs))
        << locationQuestionsShown().size() << " location questions left after the list closed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace insurancelisttest

namespace insurancelisttest {

// A stored copy of a risk the list still holds (the same number, kind and insurance) is not what
// the import brought in: the next import updates one of them and the list's sweep takes the other,
// so the customer sees each insurance once.
TEST_F(InsuranceList, AStoredCopyOfAnImportedRiskGoesWithTheNextImport)
{
    ASSERT_NO_FATAL_FAILURE(visitAndClose());

    auto context = DataManager::sharedManager().managedObjectContext();
    std::shared_ptr<CIRisc> car;
    const auto stored = context->fetch(platform::FetchRequest(Risc::entityName()));
    ASSERT_TRUE(stored);
    for (const auto &object : *stored)
        if (auto found = std::dynamic_pointer_cast<CIRisc>(object))
            car = found;
    ASSERT_TRUE(car && car->insurance());
    auto copy = CIRisc::create(context);
    for (const char *attribute : {"riscNumber", "productRiscNumber", "insuranceNumber", "effectiveDate", "effectiveUntillDate"})
        copy->setValue(QString::fromLatin1(attribute), car->value(QString::fromLatin1(attribute)));
    copy->setValue(QStringLiteral("registrationNumber"), QStringLiteral("EL 12345"));
    car->insurance()->addRisc(copy);
    ASSERT_TRUE(context->save());

    auto *list = presentList();
    ASSERT_TRUE(list);
    EXPECT_EQ(rowCount(list), 3) << "the copy is stored";
    ASSERT_TRUE(QTest::qWaitFor([] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(list) == 2 && visibleCards().size() == 2; }, kWaitMs))
        << rowCount(list);
    EXPECT_EQ(cardTitles(visibleCards()), (QStringList{"EL 12345", "Reiseforsikring"}));
    EXPECT_FALSE(shownAlert());
    shot(QStringLiteral("stored-copy-gone"));
}

// The customer signs out while the list's insurances are on their way: the answer, let go after
// the sign-out, is neither stored nor shown, and fetches no risks.
TEST_F(InsuranceList, AnAnswerLetGoAfterTheSignOutIsNeitherStoredNorShown)
{
    const QString held = QStringLiteral("/ip-web/forsikringer");
    ASSERT_TRUE(sandbox.holdAnswers(held));
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &entry : sandbox.arrivedRequests())
                if (entry.toObject().value("path").toString() == held)
                    return true;
            return false;
        },
        kWaitMs));

    overviewHost->signOut();
    ASSERT_TRUE(sandbox.letAnswersGo(held));
    ASSERT_TRUE(QTest::qWaitFor([] { return TaskManager::sharedManager().unfinishedTaskCount() == 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->acitvityIndicator()->isAnimating(); }, kWaitMs));
    bool marker = false;
    platform::MainQueue::async([&marker] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, kWaitMs));

    EXPECT_EQ(rowCount(list), 0);
    EXPECT_TRUE(visibleCards().empty());
    EXPECT_FALSE(shownAlert()) << "nothing to tell a customer who has gone";
    const auto context = DataManager::sharedManager().managedObjectContext();
    EXPECT_TRUE(Insurance::fetchAll(context).empty());
    EXPECT_TRUE(Risc::fetchAll(context).empty());
    EXPECT_TRUE(requestedPaths().filter(QStringLiteral("/risikoer/")).isEmpty()) << requestedPaths().join(u' ').toStdString();
    shot(QStringLiteral("answers-after-sign-out"));
}

} // namespace insurancelisttest
