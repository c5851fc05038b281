#pragma once

#include "Screenshots.h"
#include "SandboxFixture.h"

#include "ClaimKit/core/TaskManager.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/ui/entry/ClaimKit.h"
#include "ClaimKit/ui/overview/InsuranceListTableViewController.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

// The host app as the overview sees it: the test host, with the list's left bar button and a
// record of the list's callbacks.
class OverviewHost : public TestHost {
public:
    std::optional<ck::InsuranceListLeftBarButtonType> leftButton = ck::InsuranceListLeftBarButtonType::DismissButton;
    int logouts = 0;
    int dismissals = 0;
    std::optional<ck::InsuranceListLeftBarButtonType> insuranceListLeftBarButtonType() override { return leftButton; }
    void handleLogout() override { ++logouts; }
    void insuranceListWasDismissed() override { ++dismissals; }
};

// A phone window whose root screen hands over to the framework, as the app's card detail screen
// does, with the framework's database in a folder of its own and the sandbox back end.
class OverviewScreenTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        ck::DataManager::sharedManager().resetDatabase();
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(documents.path());
        overviewHost = std::make_shared<OverviewHost>();
        window = std::make_unique<platform::Window>();
        window->setRootViewController(std::make_unique<platform::ViewController>());
        window->show();
    }
    void tearDownAfterCheck() override
    {
        window.reset();
        ck::TaskManager::sharedManager().cancelAllTasks();
        // A task that is under way, cancelled or not, finishes on the main thread; let it, before the store goes.
        EXPECT_TRUE(QTest::qWaitFor([] { return ck::TaskManager::sharedManager().unfinishedTaskCount() == 0; }, kWaitMs))
            << "tasks still under way";
        ck::DataManager::sharedManager().resetDatabase();
        SandboxTest::tearDownAfterCheck();
    }

    // Presents the list through the framework's entry and returns it.
    ck::InsuranceListTableViewController *presentList()
    {
        ck::ClaimKit::presentInsuranceList(window->rootViewController(), false, overviewHost);
        auto *navigation = qobject_cast<platform::NavigationController *>(window->rootViewController()->presentedViewController());
        if (!navigation || navigation->viewControllers().empty())
            return nullptr;
        return qobject_cast<ck::InsuranceListTableViewController *>(navigation->viewControllers().front());
    }

    // A first visit: the list shows the two insurances the sandbox has (and the store keeps them),
    // then the customer closes it.
    void visitAndClose()
    {
        auto *list = presentList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->acitvityIndicator()->isAnimating() && visibleCards().size() == 2; }, kWaitMs));
        auto *close = window->findChild<QPushButton *>(QStringLiteral("navigationLeftButton0"));
        ASSERT_TRUE(close);
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return overviewHost->dismissals == 1; }, kWaitMs));
    }

    static int rowCount(ck::InsuranceListTableViewController *list)
    {
        auto *source = list->riscsTableViewDataSource();
        return source ? int(source->riscs().size()) : -1;
    }

    std::vector<ck::RiscTableViewCell *> visibleCards() const
    {
        std::vector<ck::RiscTableViewCell *> cards;
        for (auto *card : window->findChildren<ck::RiscTableViewCell *>())
            if (card->isVisible())
                cards.push_back(card);
        std::sort(cards.begin(), cards.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        return cards;
    }

    QMessageBox *shownAlert() const
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const auto &entry : sandbox.requests())
            paths << entry.toObject().value("path").toString();
        return paths;
    }

    void shot(const QString &name) const
    {
        QCoreApplication::processEvents();
        saveScreenshot(window.get(), QStringLiteral("overview-") + name);
    }

    QTemporaryDir documents;
    std::shared_ptr<OverviewHost> overviewHost;
    std::unique_ptr<platform::Window> window;
};
