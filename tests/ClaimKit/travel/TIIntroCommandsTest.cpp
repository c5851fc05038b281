/*
 * Runs the commands behind the answer buttons of the travel intro and checks what each leaves
 * behind. An action id goes through a new command store on the shared IncidentReporter; the effect
 * is then read from the current report, the URLs the host was asked to open, the log or a posted
 * notification. The report outlives the single command, so the order of steps within a test
 * matters: several first run a command with no report, then start one and run the same command
 * again.
 */
#include "TravelTestSupport.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/LocationManager.h"

#include <platform/notifications/NotificationCenter.h>

#include <QUrlQuery>

#include <typeinfo>

using namespace ck;
using traveltest::TravelTest;

namespace tiintrocommandstest {

class TravelCommands : public TravelTest {
protected:
    // Runs the command of `actionId` with the hand-off; whether and how it completed.
    std::optional<bool> run(const QString &actionId, std::any handOff = {})
    {
        // The store is a temporary that ends with this statement, so the command it hands out has
        // to work without it.
        auto command = TIIntroCommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider(actionId);
        // An unknown id gives the same nullopt as a command that never calls its completion.
        // LookUpByExactId is what shows that the ids used with run do have a command.
        if (!command)
            return std::nullopt;
        ButtonInputAction action;
        action.id = actionId;
        action.commandHandOffAttributes = std::move(handOff);
        // The completion writes to this local by reference and it is read as soon as execute
        // returns, so run fits commands that complete before returning.
        std::optional<bool> completed;
        command->execute(action, {}, nullptr, [&](bool success, OptionalError error) {
            // A command that can't do its work reports plain false without an error; the reason,
            // if any, goes to the log.
            EXPECT_FALSE(error);
            completed = success;
        });
        return completed;
    }
};

TEST_F(TravelCommands, LookUpByExactId)
{
    using Store = TIIntroCommandProviderStore;
    // A null type means that the id must find no command. "Q1-A1" differs from "q1-a1" in case
    // alone, so the match is case-sensitive.
    const std::pair<const char *, const std::type_info *> table[] = {
        {"q1-a1", &typeid(Store::TopLevelActionCommandProvider)},
        {"q2-a2", &typeid(Store::StartFindingUserLocation)},
        {"q3-a2", &typeid(Store::StartFindingUserLocation)},
        {"no-position-a1", &typeid(Store::StartFindingUserLocation)},
        {"q3-a1", &typeid(Store::CallSOSCommand)},
        {"no-emergency-providers-call-sos", &typeid(Store::CallSOSCommand)},
        {"q4-no-provider-types-call-sos", &typeid(Store::CallSOSCommand)},
        {"q5-a1", &typeid(Store::SelectSOSProviderCommand)},
        {"q6-a1", &typeid(Store::GetRouteInGoogleMapsCommand)},
        {"q6-sms-failed-a1", &typeid(Store::GetRouteInGoogleMapsCommand)},
        {"q7-a3", &typeid(LeaveChatCommand)},
        {"no-emergency-providers-leave-chat", &typeid(LeaveChatCommand)},
        {"q4-no-provider-types-leave-chat", &typeid(LeaveChatCommand)},
        {"location-go-to-settings", &typeid(Store::GoToAppSettings)},
        {"Q1-A1", nullptr},
        {"q6-a2", nullptr},
        {"provider-14", nullptr},
    };
    for (const auto &[id, type] : table) {
        auto command = Store(IncidentReporter::currentReporter()).actionCommandProvider(QString::fromLatin1(id));
        if (!type) {
            EXPECT_FALSE(command) << id;
            continue;
        }
        ASSERT_TRUE(command) << id;
        const auto &provider = *command;
        // typeid of a reference to a polymorphic object gives its run-time type, and the
        // comparison is exact: a class derived from the expected one would fail too.
        EXPECT_EQ(typeid(provider), *type) << id;
    }
}

TEST_F(TravelCommands, EmergencyHelpStartsTheTravelReportNow)
{
    // Taken before the command so that the incident date can be held between two clock readings
    // instead of compared with one exact time.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_EQ(run("q1-a1"), true);
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->topLevelIncidentPickerCode(), QString("RE1000"));
    EXPECT_EQ(report->productCode(), "re");
    ASSERT_TRUE(report->incidentDate);
    EXPECT_GE(*report->incidentDate, before);
    EXPECT_LE(*report->incidentDate, QDateTime::currentDateTime());
}

TEST_F(TravelCommands, CallsGoThroughTheHostAndLeaveTheChatWhereItIs)
{
    // The command exists, so nullopt here means that the completion was not called, and that is
    // what keeps the chat at its current event.
    EXPECT_EQ(run("q3-a1"), std::nullopt);
    EXPECT_EQ(run("no-emergency-providers-call-sos"), std::nullopt);
    EXPECT_EQ(travelHost->opened(), (QList<QUrl>{FrameworkConfig::SOSInternational::callURL(), FrameworkConfig::SOSInternational::callURL()}));
    EXPECT_EQ(run("location-go-to-settings"), true);
    EXPECT_EQ(travelHost->opened().last(), LocationManager::settingsURL());

    setFrameworkDelegate(nullptr);
    EXPECT_EQ(run("q3-a1"), std::nullopt);
    EXPECT_EQ(run("location-go-to-settings"), true);
    // Two calls and one settings page were opened while the delegate was set; the two commands
    // after its removal add nothing, though their results stay the same.
    EXPECT_EQ(travelHost->opened().size(), 3);
}

TEST_F(TravelCommands, ChoicesGoIntoTheTravelReportOnly)
{
    const auto hospital = traveltest::service("Hospiten Roca", 27.7595, -15.5687);
    // No travel report yet, or no hand-off: nothing stored.
    EXPECT_EQ(run("q5-a1", hospital), false);
    auto report = startEmergencyHelp();
    ASSERT_TRUE(report);
    EXPECT_EQ(run("q5-a1"), false);
    // A hand-off of another type is refused with false, not with an exception from the std::any.
    EXPECT_EQ(run("q5-a1", ProviderType(14, "Sykehus")), false);
    EXPECT_FALSE(report->selectedEmergencyService);
    EXPECT_EQ(run("q5-a1", hospital), true);
    ASSERT_TRUE(report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, "Hospiten Roca");

    // Built and executed directly because the store finds no command for ids such as
    // "provider-14", so run can't reach this one.
    ButtonInputAction typeAction;
    typeAction.commandHandOffAttributes = ProviderType(10, "Lege");
    std::optional<bool> stored;
    TIIntroCommandProviderStore::SelectSOSProviderTypeCommand(IncidentReporter::currentReporter()).execute(typeAction, {}, nullptr,
                                                                        [&](bool success, OptionalError) { stored = success; });
    EXPECT_EQ(stored, true);
    ASSERT_TRUE(report->selectedEmergencyServiceType);
    EXPECT_EQ(report->selectedEmergencyServiceType->id, 10);
}

TEST_F(TravelCommands, TheRouteOpensAMapsAppWithTheServicesPosition)
{
    // The report is checked before the service, and each missing piece logs its own message, so
    // the two failures can be told apart.
    EXPECT_EQ(run("q6-a1"), false);
    EXPECT_TRUE(log->messages(LogLevel::Error).contains("No report in IncidentReporter to work with"));
    auto report = startEmergencyHelp();
    EXPECT_EQ(run("q6-a1"), false);
    EXPECT_TRUE(log->messages(LogLevel::Error).contains("No emergency service to work with"));

    report->selectedEmergencyService = traveltest::service("Sykehus & Co?x=1", 60, 10);
    EXPECT_EQ(run("q6-a1"), true);
    // Whole degrees keep a decimal: 60 and 10 are written as 60.0 and 10.0.
    EXPECT_EQ(travelHost->opened().last(), QUrl("comgooglemaps://?saddr=&daddr=60.0,10.0&directionsmode=driving"));

    travelHost->googleMaps = false;
    report->selectedEmergencyService = traveltest::service("Sykehus & Co?x=1", 27.7595, -15.5687);
    EXPECT_EQ(run("q6-a1"), true);
    const QUrl platformMaps = travelHost->opened().last();
    EXPECT_EQ(platformMaps.scheme(), "maps");
    const QUrlQuery query(platformMaps);
    EXPECT_EQ(query.queryItemValue("daddr"), "27.7595,-15.5687");
    EXPECT_EQ(query.queryItemValue("dirflg"), "d");
    // The name stays one value, whatever it holds.
    EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), "Sykehus & Co?x=1");
    // Unescaped, the & in the name would end the value of q after "Sykehus " and turn the rest
    // into a parameter of its own.
    EXPECT_FALSE(query.hasQueryItem("x"));

    setFrameworkDelegate(nullptr);
    // Report and service are both still in place, so the missing delegate alone makes this fail.
    EXPECT_EQ(run("q6-a1"), false);
    EXPECT_TRUE(log->messages(LogLevel::Error).contains("No framework delegate to work with"));
}

TEST_F(TravelCommands, LeavingPostsTheReturnToTheInsuranceList)
{
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        FrameworkConfig::Notifications::popToInsurancelistNotification(), nullptr, [&](const platform::Notification &) { ++posted; });
    EXPECT_EQ(run("q7-a3"), true);
    EXPECT_EQ(run("no-emergency-providers-leave-chat"), true);
    // The observer holds a reference to the local counter, so it has to go before the test
    // returns.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 2);
}

} // namespace tiintrocommandstest
