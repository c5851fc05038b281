#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"
#include "ClaimKit/chat/ChatEventParser.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/document/Processguide.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/NibRegistry.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ck;

namespace {

// The chat events that one file of the bundle makes, and the faults found before any event was
// made. A file that holds no chat (demo data, bundle information) makes none.
struct Chat {
    QString kind; // "chat script", "process guide", "calculators"
    std::vector<ChatEventPtr> events;
    QStringList faults;
};

// A chat script's presentations, read from the script itself so that a fault names the script;
// the parser would end the process on the first.
QStringList presentationFaults(const QString &script, const QJsonObject &json)
{
    QStringList faults;
    for (const QJsonValue &value : json.value(QLatin1String("events")).toArray()) {
        const QJsonObject event = value.toObject();
        const QJsonValue raw = event.value(QLatin1String("presentationTypeId"));
        if (raw.isDouble() && chatEventPresentationTypeFromRawValue(raw.toInteger(-1)))
            continue;
        faults << QStringLiteral("%1: event \"%2\" has the presentation %3, which is none of the chat's")
                      .arg(script, event.value(QLatin1String("id")).toString(),
                           QString::fromUtf8(QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    }
    return faults;
}

std::optional<Chat> chatOf(const QString &script, const QJsonDocument &document)
{
    if (document.isObject() && document.object().contains(QLatin1String("events"))) {
        Chat chat{QStringLiteral("chat script"), {}, presentationFaults(script, document.object())};
        if (chat.faults.isEmpty()) {
            const auto events = ChatEventParser::eventsAndActionsFromJson<ChatEvent>(document.object()).first;
            chat.events.assign(events.begin(), events.end());
        }
        return chat;
    }
    if (document.isObject()) {
        // A process guide, on its own or under "guide" (the grid demo).
        const QJsonObject object = document.object();
        const QJsonObject guideObject = object.contains(QLatin1String("guide")) ? object.value(QLatin1String("guide")).toObject() : object;
        if (!guideObject.contains(QLatin1String("visualGroups")))
            return std::nullopt;
        const auto guide = Processguide::fromJson(guideObject);
        if (!guide)
            return Chat{QStringLiteral("process guide"), {}, {script + QStringLiteral(": the process guide does not read")}};
        return Chat{QStringLiteral("process guide"), ProcessguideToChatEventStoreParser::parse(*guide).first, {}};
    }
    // Calculators: a list whose every element reads as one.
    std::vector<ClaimCalculator> calculators;
    for (const QJsonValue &element : document.array()) {
        auto calculator = element.isObject() ? ClaimCalculator::fromJson(element.toObject()) : std::nullopt;
        if (!calculator)
            return std::nullopt;
        calculators.push_back(*calculator);
    }
    if (calculators.empty())
        return std::nullopt;
    return Chat{QStringLiteral("calculators"), ClaimCalculatorToChatEventStoreParser::eventsAndActions(IncidentReporter::currentReporter(), calculators).first, {}};
}

// One line for every name that the screens do not have: the modal screen a modal event opens, the
// content view that draws an operator message or status card, the input control that offers an
// event's answers.
QStringList unresolvedNames(const QString &script, const std::vector<ChatEventPtr> &events, const ChatScreenRegistry &registry)
{
    QStringList faults;
    for (const ChatEventPtr &event : events) {
        const QString name = event->contentIdentifier.value_or(QString());
        const QString where = QStringLiteral("%1: event \"%2\"").arg(script, event->id);
        switch (event->presentationType()) {
        case ChatEventPresentationType::Modal:
            if (!registry.hasModal(name))
                faults << QStringLiteral("%1 opens the modal screen \"%2\", which no screen folder registers").arg(where, name);
            break;
        case ChatEventPresentationType::OperatorMessageBubble:
        case ChatEventPresentationType::StatusCard:
            if (!registry.hasContentView(name))
                faults << QStringLiteral("%1 is drawn by the content view \"%2\", which no screen folder registers").arg(where, name);
            break;
        case ChatEventPresentationType::UserAnswerBubble:
            break; // the chat's own answer bubble
        }
        const QString control = nibName(event->inputControlType());
        if (event->hasActions() && !control.isEmpty() && !platform::NibRegistry::contains(control))
            faults << QStringLiteral("%1 offers its answers in the input control \"%2\", which is not installed").arg(where, control);
    }
    return faults;
}

QStringList faultsOf(const QString &script, const QJsonDocument &document)
{
    const auto chat = chatOf(script, document);
    if (!chat)
        return {};
    return chat->faults + unresolvedNames(script, chat->events, ChatScreenRegistry::shared());
}

QJsonDocument bundled(const QString &file)
{
    QFile resource(QStringLiteral(":/ClaimKit/") + file);
    EXPECT_TRUE(resource.open(QIODevice::ReadOnly)) << qPrintable(file);
    return QJsonDocument::fromJson(resource.readAll());
}

} // namespace

// Every name in every chat of the bundle (its chat scripts, process guides and calculators) is a
// screen, content view or input control that the installed screens have, and every presentation
// in a script is one of the chat's.
TEST(ChatScreenRegistry, ResolvesEveryNameInTheBundledChats)
{
    std::map<QString, int> kinds;
    QSet<QString> modals;
    QSet<QString> contentViews;
    QStringList faults;
    for (const QString &file : QDir(QStringLiteral(":/ClaimKit")).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QString script = file.chopped(5);
        const QJsonDocument document = bundled(file);
        const auto chat = chatOf(script, document);
        if (!chat)
            continue;
        ++kinds[chat->kind];
        faults += faultsOf(script, document);
        for (const ChatEventPtr &event : chat->events) {
            const QString name = event->contentIdentifier.value_or(QString());
            (event->presentationType() == ChatEventPresentationType::Modal ? modals : contentViews).insert(name);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    EXPECT_GE(kinds[QStringLiteral("chat script")], 13);
    EXPECT_GE(kinds[QStringLiteral("process guide")], 10);
    EXPECT_GE(kinds[QStringLiteral("calculators")], 6);
    // The names the scripts and the code that turns guides into chats use, all of them resolved.
    for (const char *name : {"SingleInputButton", "IncidentDatePicker", "CameraInputDamagedCar", "CameraInputDamageReport",
                             "CarServiceCenterViewController", "RoadsideAssistanceViewController",
                             "SelectDamageAreaViewController", "EmergencyServiceListViewController", "Grid"})
        EXPECT_TRUE(modals.contains(QLatin1String(name))) << name;
    for (const char *name : {"SMSContentView", "MMSContentView", "NextStepWorkshopFareStatusCardView", "SuggestedWorkshopView",
                             "SuggestedTravelEmergencyServiceView", "TravelInsuranceSummaryCardView"})
        EXPECT_TRUE(contentViews.contains(QLatin1String(name))) << name;
}

// A copy of a bundled script broken on purpose: each fault names the script, the event and the name.
TEST(ChatScreenRegistry, ABrokenCopyOfAScriptNamesWhatDoesNotResolve)
{
    QJsonObject script = bundled(QStringLiteral("AR1000ChatEventStoreData.json")).object();
    ASSERT_TRUE(faultsOf(QStringLiteral("AR1000ChatEventStoreData"), QJsonDocument(script)).isEmpty());
    QJsonArray events = script.value(QLatin1String("events")).toArray();
    auto change = [&](const QString &id, const char *key, const QJsonValue &value) {
        for (qsizetype i = 0; i < events.size(); ++i) {
            QJsonObject event = events.at(i).toObject();
            if (event.value(QLatin1String("id")).toString() == id) {
                event.insert(QLatin1String(key), value);
                events.replace(i, event);
            }
        }
    };
    change(QStringLiteral("q2"), "contentIdentifier", QStringLiteral("SMSContentVeiw"));
    change(QStringLiteral("q3-a1-input"), "contentIdentifier", QStringLiteral("SingleInputButon"));
    change(QStringLiteral("q3-a1-fq1"), "contentIdentifier", QStringLiteral("SingleInputButton"));
    script.insert(QLatin1String("events"), events);
    const QString name = QStringLiteral("AR1000ChatEventStoreData");

    EXPECT_EQ(faultsOf(name, QJsonDocument(script)),
              (QStringList{
                  "AR1000ChatEventStoreData: event \"q2\" is drawn by the content view \"SMSContentVeiw\", which no screen folder registers",
                  "AR1000ChatEventStoreData: event \"q3-a1-input\" opens the modal screen \"SingleInputButon\", which no screen folder registers",
                  "AR1000ChatEventStoreData: event \"q3-a1-fq1\" is drawn by the content view \"SingleInputButton\", which no screen folder registers",
              }));

    // A presentation that is none of the chat's is named before the script is parsed.
    change(QStringLiteral("q1"), "presentationTypeId", 7);
    change(QStringLiteral("q2"), "presentationTypeId", QStringLiteral("0"));
    script.insert(QLatin1String("events"), events);
    EXPECT_EQ(faultsOf(name, QJsonDocument(script)),
              (QStringList{"AR1000ChatEventStoreData: event \"q1\" has the presentation 7, which is none of the chat's",
                           "AR1000ChatEventStoreData: event \"q2\" has the presentation \"0\", which is none of the chat's"}));
}

// What the screens make for a name: a modal screen in its navigation controller, a content view;
// nothing for a name that is not registered, or that is registered as the other kind.
TEST(ChatScreenRegistry, MakesTheScreenOrViewOfAName)
{
    const ChatScreenRegistry &registry = ChatScreenRegistry::shared();
    auto modal = registry.makeModal(QStringLiteral("SingleInputButton"), IncidentReporter::currentReporter());
    ASSERT_TRUE(modal);
    ASSERT_TRUE(modal->navigation);
    const auto stack = modal->navigation->viewControllers();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(dynamic_cast<ModalEventViewControllerType *>(stack.front()), modal->screen);
    auto picker = registry.makeModal(QStringLiteral("IncidentDatePicker"), IncidentReporter::currentReporter());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->navigation->modalPresentationStyle(), platform::ViewController::ModalPresentationStyle::OverFullScreen);

    std::unique_ptr<GenericMessageContentView> view(registry.makeContentView(QStringLiteral("SMSContentView")));
    ASSERT_TRUE(view);
    EXPECT_STREQ(view->metaObject()->className(), "ck::SMSContentView");

    EXPECT_FALSE(registry.makeModal(QStringLiteral("SMSContentView"), IncidentReporter::currentReporter()));
    EXPECT_EQ(registry.makeContentView(QStringLiteral("SingleInputButton")), nullptr);
    EXPECT_FALSE(registry.makeModal(QStringLiteral("NoSuchScreen"), IncidentReporter::currentReporter()));
    EXPECT_TRUE(registry.modalNames().contains(QStringLiteral("MultiImage"))); // the demo guide's photo question
    EXPECT_TRUE(registry.contentViewNames().contains(QStringLiteral("MMSContentView")));
}
