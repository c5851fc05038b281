/*
 * Registers two screens that run a process guide from JSON bundled with the framework. The chat
 * screen loads its guide through a store that replaces the fetch, while the grid screen parses a
 * guide itself, injects the grid question and enters the demo rows. Both work on the shared demo
 * claim and start the same luggage report on it, so making one of them begins a new report there.
 */
#include "app/demo/ProcessguideDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/DemoRisks.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChoice.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkBundle.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/processguide/document/Processguide.h"
#include "ClaimKit/processguide/document/ProcessguideCheck.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/processguide/GridViewController.h"

#include <platform/ui/NavigationController.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace svk {

namespace {

// A resource that is not found, or that does not parse, gives an empty object. Callers then read
// empty values from it instead of having to handle an error.
QJsonObject bundledObject(const QString &name)
{
    const auto data = ck::frameworkBundle().dataForResource(name, QStringLiteral("json"));
    return data ? QJsonDocument::fromJson(*data).object() : QJsonObject();
}

// The guide step with its guide from the framework's demo data instead of the back end.
class BundledGuideStore final : public ck::ProcessguideChatEventStore {
public:
    explicit BundledGuideStore(QString name)
        : ProcessguideChatEventStore(demoClaim()), m_name(std::move(name))
    {
    }
    // The completion is called before this returns, once in either branch: with success when the
    // guide loads, otherwise with the store's initialization error.
    void initialize(ck::StoreCompletion completion) override
    {
        if (load(bundledObject(m_name)))
            completion(true, std::nullopt);
        else
            completion(false, ck::ChatEventStoreError::initializationFailed(*this, QStringLiteral("Failed to fetch processguide")));
    }

private:
    QString m_name;
};

class DemoGuideChat final : public ck::CompoundChatEventStore {
public:
    // The compound holds the guide store alone, so the chat starts at the guide; the steps before
    // it are replaced by startLuggageReport.
    DemoGuideChat() : CompoundChatEventStore({std::make_shared<BundledGuideStore>(QStringLiteral("PG-RE230"))}) {}
};

// The report of damaged luggage, as the incident picker before the guide would have made it.
void startLuggageReport(const std::shared_ptr<ck::CIRisc> &risc)
{
    // The order matters: the report is prepared for the risk, the choices are registered from top
    // level to sub level, and the report is generated from them last.
    ck::IncidentReporter &reporter = demoClaim();
    reporter.prepareForCreatingReport(risc);
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel(QStringLiteral("RE2000")));
    // The sub level also names the guide, "PG-RE230", the same name that DemoGuideChat loads;
    // change both together.
    reporter.registerIncidentPickerChoice(
        ck::IncidentPickerChoice::subLevel(QStringLiteral("RE230"), QStringLiteral("PG-RE230"), QStringLiteral("REISEGODS")));
    reporter.generateReportFromIncidentPickerChoices();
}

std::unique_ptr<platform::ViewController> makeProcessguideScreen()
{
    auto chat = std::make_unique<ck::ChatViewController>(demoClaim());
    chat->setTitle(QStringLiteral("Skadet bagasje"));
    // One risk object serves both the chat and the report, so they speak of the same insurance.
    const auto risc = demoCarRisc();
    chat->prepare(risc, std::make_shared<DemoGuideChat>());
    startLuggageReport(risc);
    return std::make_unique<platform::NavigationController>(std::move(chat));
}

// The grid screen as the chat opens it for the demo grid question, with the demo rows entered
// as the row form hands them over.
std::unique_ptr<platform::ViewController> makeGridScreen()
{
    // The grid controller works on the demo claim, so the report is started before the controller
    // is made.
    startLuggageReport(demoCarRisc());
    const QJsonObject demo = bundledObject(QStringLiteral("GridDemo"));
    auto grid = std::make_unique<ck::GridViewController>(demoClaim());
    grid->setTitle(QStringLiteral("Skadet utstyr"));
    // The JSON becomes a guide, the guide goes through the check, and the checked guide is parsed
    // into chat events. If no guide can be read, nothing is injected.
    if (const auto guide = ck::Processguide::fromJson(demo.value(QStringLiteral("guide")).toObject())) {
        for (const ck::ChatEventPtr &event : ck::ProcessguideToChatEventStoreParser::parse(ck::ProcessguideCheck::of(*guide).guide).first) {
            // A guide can hold other kinds of question; the grid screen is given just the grid
            // events.
            if (event->contentIdentifier == QStringLiteral("Grid"))
                grid->inject(event);
        }
    }
    // Must come after the injection, since each row is built from the questions of the grid's
    // model.
    for (const QJsonValue &entry : demo.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = entry.toObject();
        const QJsonObject values = row.value(QStringLiteral("values")).toObject();
        std::vector<ck::ProccessguideChoice> choices;
        // Goes by the model's columns, not by the keys in the JSON. With columns A and B and
        // values {"A": ["x"]}, the row gets "x" for A and an empty answer for B, while a key that
        // matches no column is ignored.
        for (const ck::ProcessguideQuestion &column : grid->model().questions()) {
            QStringList answer;
            for (const QJsonValue &value : values.value(column.code).toArray())
                answer << value.toString();
            choices.push_back({column.dataType, column.code, answer, ck::ProcessguideQuestionControlType::Grid, 1});
        }
        QStringList labels;
        for (const QJsonValue &label : row.value(QStringLiteral("labels")).toArray())
            labels << label.toString();
        // Each call hands over one row: the coded answers in column order, and the labels as a
        // separate list taken straight from the JSON.
        grid->gaveAnswers(choices, labels);
    }
    return std::make_unique<platform::NavigationController>(std::move(grid));
}

} // namespace

void addProcessguideDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("processguide"),
                 QStringLiteral("the chat asking the demo guide \"Skadet bagasje\": answers show or hide questions"),
                 makeProcessguideScreen);
    registry.add(QStringLiteral("grid"), QStringLiteral("the grid screen of a demo grid question with two rows"), makeGridScreen);
}

} // namespace svk
