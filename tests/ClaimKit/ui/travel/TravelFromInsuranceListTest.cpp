// The travel claim opened where the customer finds it: the insurance list the framework's entry
// presents, in demo mode; a tap on the travel card opens the travel chat, which runs to the kinds
// of help without a request.
#include "TravelChatScreenDriver.h"
#include "overview/OverviewScreenFixture.h"

#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/ui/travel/TravelRiscTableViewCellDatasource.h"

using namespace ck;

namespace travelfrominsurancelisttest {

class TravelFromTheList : public OverviewScreenTest {
protected:
    ManualClockInstalled installed;

    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            installed.clock->advance(0.1);
            return condition();
        }, kWaitMs);
    }
    QAbstractButton *button(const QString &actionId) const
    {
        auto *found = window->findChild<QAbstractButton *>(QStringLiteral("actionButton-") + actionId);
        return found && found->isVisible() ? found : nullptr;
    }
    bool answer(const QString &actionId)
    {
        if (!waitFor([&] { return button(actionId) != nullptr; }))
            return false;
        QTest::mouseClick(button(actionId), Qt::LeftButton);
        return true;
    }
};

TEST_F(TravelFromTheList, TheTravelCardOpensTheTravelChat)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    overviewHost->demo = true;
    auto *list = presentList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return visibleCards().size() == 2; }));
    RiscTableViewCell *travelCard = nullptr;
    for (RiscTableViewCell *card : visibleCards()) {
        if (std::dynamic_pointer_cast<const TravelRiscTableViewCellDatasource>(card->dataSource()))
            travelCard = card;
    }
    ASSERT_TRUE(travelCard);
    QTest::mouseClick(travelCard, Qt::LeftButton);
    platform::NavigationController *navigation = list->navigationController();
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2 && !navigation->isTransitioning(); }));
    auto *chat = qobject_cast<ChatViewController *>(navigation->topViewController());
    ASSERT_TRUE(chat);

    // The travel intro's questions, then the kinds of help from the demo data.
    ASSERT_TRUE(answer("q1-a1"));
    ASSERT_TRUE(answer("q2-a2"));
    ASSERT_TRUE(waitFor([&] { return button("provider-14") != nullptr; }));
    shot("travel-kinds-of-help");
    EXPECT_TRUE(std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport()));
    EXPECT_TRUE(backEndRequests().isEmpty());
}

} // namespace travelfrominsurancelisttest
