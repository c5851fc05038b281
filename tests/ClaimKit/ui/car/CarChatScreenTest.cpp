#include "../chat/ChatScreenDriver.h"
#include "../../core/SandboxFixture.h"

#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "platform/ui/TableView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>

using chatui::ChatScreenDriver;
using namespace ck;

namespace {

// The car chat in the chat screen, driven like a customer against the sandbox back end (or in
// demo mode), with screenshots of every step. The photo steps are skipped here: their camera
// screens are tested on their own, and the headless car runs upload both photos.
class CarChatScreen : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        installCarFlow();
    }

    // A chat on a Volvo of Kari Nordmann's, the car flow's master store behind it.
    std::unique_ptr<ChatScreenDriver> openChat(const QString &prefix)
    {
        auto risc = chatui::carRisc();
        auto chat = std::make_unique<ChatScreenDriver>(ChatEventStoreController::eventStore(risc), prefix);
        auto prepared = std::dynamic_pointer_cast<CIRisc>(IncidentReporter::currentReporter().preparedRisc());
        prepared->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
        for (const auto &customer : Customer::fetchAll(DataManager::sharedManager().managedObjectContext())) {
            customer->setValue(QStringLiteral("firstName"), QStringLiteral("Kari"));
            customer->setValue(QStringLiteral("lastName"), QStringLiteral("Nordmann"));
            customer->setValue(QStringLiteral("mobilPhoneNumber"), QStringLiteral("98765432"));
            customer->setValue(QStringLiteral("zipCode"), QStringLiteral("0150"));
        }
        return chat;
    }

    template <typename Screen>
    Screen *modal(ChatScreenDriver &chat)
    {
        Screen *found = nullptr;
        chat.waitFor([&] {
            auto *presented = chat.screen->presentedViewController();
            found = presented ? presented->template findChild<Screen *>() : nullptr;
            // Up over the chat: the slide-in has ended.
            return found && found->viewIfLoaded() && found->viewIfLoaded()->isVisible()
                && found->viewIfLoaded()->mapTo(&chat.window, QPoint(0, 0)).y() <= 50;
        });
        return found;
    }

    // Picks the row and taps "Velg verksted" on the workshop list.
    bool chooseWorkshop(ChatScreenDriver &chat, int row)
    {
        auto *list = modal<CarServiceCenterViewController>(chat);
        if (!list || !chat.waitFor([&] { return list->dataSource() && list->tableView()->numberOfRowsInSection(0) > row; }))
            return false;
        list->tableView()->selectRow(platform::IndexPath::forRow(row), false, platform::TableView::ScrollPosition::None);
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), platform::IndexPath::forRow(row));
        if (!chat.waitFor([&] { return list->mapView()->annotations().size() == 1 && !list->mapView()->isAnimating(); }))
            return false;
        chat.shot(QStringLiteral("workshop-list"));
        auto *choose = chat.window.findChild<QAbstractButton *>(QStringLiteral("chooseWorkshopButton"));
        QTest::mouseClick(choose, Qt::LeftButton);
        return chat.waitFor([&] { return !chat.screen->presentedViewController(); });
    }

    QList<QJsonObject> bodies(const QString &part) const
    {
        QList<QJsonObject> found;
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == "POST" && object.value("path").toString().contains(part))
                found << QJsonDocument::fromJson(object.value("body").toString().toUtf8()).object();
        }
        return found;
    }
};

#define ANSWER(chat, id) ASSERT_TRUE((chat).answer(QStringLiteral(id))) << qPrintable((chat).transcript().join('\n'))

} // namespace

TEST_F(CarChatScreen, DamageWithAWorkshopOrder)
{
    auto chat = openChat(QStringLiteral("car-damage"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR2000");
    ANSWER(*chat, "MV020");
    chat->shot(QStringLiteral("incident"));
    ANSWER(*chat, "STED:PARKERINGSPLASS");
    ANSWER(*chat, "KJENT_SKADEVOLDER:NEI");
    ANSWER(*chat, "q2-a1");
    chat->shot(QStringLiteral("claim-saved"));
    ANSWER(*chat, "q1-a2");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("suggested-workshop"));
    ANSWER(*chat, "q3-a2");
    ASSERT_TRUE(chooseWorkshop(*chat, 1));
    ANSWER(*chat, "q4-a1");
    // The order is confirmed; the damage-report photo is offered next.
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q1-a1")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("workshop-ordered"));

    EXPECT_TRUE(chat->transcriptHas(QStringLiteral("bot: Trenger du leiebil mens bilen står hos {workshop}?")));
    const auto cases = bodies(QStringLiteral("/ip-web/skader/psv/80001/"));
    ASSERT_EQ(cases.size(), 2) << qPrintable(QJsonDocument(backEndRequests()).toJson());
    const QJsonObject created = cases[0];
    EXPECT_EQ(created.value("hendelsekode").toString(), QStringLiteral("MV020"));
    EXPECT_EQ(created.value("carDrivable").toString(), QStringLiteral("true"));
    EXPECT_EQ(created.value("damage").toString(), QStringLiteral("true"));
    EXPECT_EQ(created.value("zipCode").toString(), QStringLiteral("0150"));
    const QJsonObject order = cases[1];
    EXPECT_EQ(order.value("workshopId").toString(), QStringLiteral("W-1044"));
    EXPECT_EQ(order.value("driverFirstName").toString(), QStringLiteral("Kari"));
    EXPECT_EQ(order.value("driverPhone").toString(), QStringLiteral("98765432"));
    EXPECT_EQ(order.value("rentalClass").toString(), QStringLiteral("P"));
    EXPECT_FALSE(order.contains("useOtherWorkshop"));
}

TEST_F(CarChatScreen, GlassWithTheWorkshopSearch)
{
    auto chat = openChat(QStringLiteral("car-glass"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("suggested-glass-workshop"));
    ANSWER(*chat, "q2-a2");
    ASSERT_TRUE(chooseWorkshop(*chat, 1));
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a1")) != nullptr; }));
    chat->settle();
    chat->shot(QStringLiteral("chosen-glass-workshop"));
    EXPECT_EQ(chat->answerButton(QStringLiteral("q3-a1"))->text(), QStringLiteral("Ring 22071400"));
    ANSWER(*chat, "q3-a1");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q4-a1")) != nullptr; }));
    chat->settle();
    chat->shot(QStringLiteral("called"));
    EXPECT_EQ(host->opened(), QList<QUrl>{QUrl(QStringLiteral("tel:22071400"))});
    bool searched = false;
    for (const auto &entry : backEndRequests())
        searched |= entry.toObject().value("path").toString() == QLatin1String("/ip-web/skader/psv/glasskade/0150");
    EXPECT_TRUE(searched);
}

TEST_F(CarChatScreen, RoadsideToASearchedPlace)
{
    auto chat = openChat(QStringLiteral("car-roadside"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9100");
    ANSWER(*chat, "MV050");
    ANSWER(*chat, "q1-a1");
    auto *roadside = modal<RoadsideAssistanceViewController>(*chat);
    ASSERT_TRUE(roadside);
    auto *field = roadside->searchTextField()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("Thorvald Meyers gate 58 Oslo"));
    QTest::mouseClick(chat->window.findChild<QAbstractButton *>(QStringLiteral("searchButton")), Qt::LeftButton);
    ASSERT_TRUE(chat->waitFor([&] { return roadside->isShowingCustomLocation() && roadside->zipAndCityLabel()->text() == "0552 Oslo"; }));
    chat->shot(QStringLiteral("roadside-place"));
    QTest::mouseClick(chat->window.findChild<QAbstractButton *>(QStringLiteral("orderAssistanceButton")), Qt::LeftButton);
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a1")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("roadside-ordered"));

    const auto created = bodies(QStringLiteral("/ip-web/skader/80001/2/mv"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].value("besvarelse").toObject().value("hendelsekode").toString(), QStringLiteral("AR9100"));
    const auto orders = bodies(QStringLiteral("/ip-web/skader/veihjelp/80001/"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0], (QJsonObject{{"lokasjonFra", "Thorvald Meyers gate 58, 0552 Oslo. Koordinater: 59.922707, 10.758994"}}));
}

TEST_F(CarChatScreen, DemoModeSendsNothing)
{
    host->demo = true;
    auto chat = openChat(QStringLiteral("car-demo"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    ANSWER(*chat, "q2-a1");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q4-a1")) != nullptr; }));
    chat->settle();
    chat->shot(QStringLiteral("glass-called"));
    EXPECT_EQ(host->opened(), QList<QUrl>{QUrl(QStringLiteral("tel:23370600"))});
    EXPECT_TRUE(backEndRequests().isEmpty()) << qPrintable(QJsonDocument(backEndRequests()).toJson());
}
