// Feeds arbitrary bytes, read as a process-guide JSON object, through everything the chat does with
// a guide from the back end: reading, the check, the chat events, the visibility rules after every
// answer the guide names, the validators on typed answers, and the grid screen's model. Nothing may
// crash or hang, and the step's events must hang together: unique ids, and every action and modal
// event leading to an event the step holds.
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/document/Processguide.h"
#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/processguide/grid/GridModel.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/travel/TravelFlow.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken step: %s\n", what);
        std::abort();
    }
}

// A grid cell that answers with fixed texts.
class Cell final : public ck::AddGridAnswerCellType {
public:
    explicit Cell(QString text) : m_text(std::move(text)) {}
    ck::AddGridAnswerCellTypeDelegate *delegate() const override { return nullptr; }
    void setDelegate(ck::AddGridAnswerCellTypeDelegate *) override {}
    QStringList getValues() const override { return m_text.isEmpty() ? QStringList() : QStringList{m_text}; }
    QString getReadableValue() const override { return m_text; }
    void showError(const QString &) override {}
    void hideError() override {}

private:
    QString m_text;
};

void checkStep(const ck::ProcessguideChatEventStore &store)
{
    QSet<QString> eventIds;
    for (const auto &event : store.events) {
        require(!eventIds.contains(event->id), "two events share an id");
        eventIds.insert(event->id);
    }
    for (const auto &event : store.events) {
        if (event->continuingEventId)
            require(eventIds.contains(*event->continuingEventId), "an event continues to no event");
    }
    for (const auto &action : store.actions) {
        if (action->trailingEventId)
            require(eventIds.contains(*action->trailingEventId), "an action leads to no event");
    }
}

// Typed answers: the texts the guide itself offers, and a long one.
QStringList answersToType(const ck::ProcessguideQuestion &question)
{
    QStringList texts{QString(), QStringLiteral("12"), QString(64, QLatin1Char('a')) + QLatin1Char('!')};
    for (const auto &alternative : question.alternatives.value_or(std::vector<ck::ProcessguideAnswer>()))
        texts << alternative.value;
    return texts;
}

void typeAnswers(const ck::ProcessguideQuestion &question)
{
    for (const auto &validator : question.validators.value_or(std::vector<ck::ProcessguideValidator>())) {
        for (const QString &text : answersToType(question))
            validator.accepts(text);
        validator.isInRange(5);
    }
    for (const auto &sub : question.questions.value_or(std::vector<ck::ProcessguideQuestion>()))
        typeAnswers(sub);
}

void enterGrid(const ck::ChatEventPtr &event)
{
    ck::GridModel grid;
    grid.inject(event);
    for (int row = 0; row < 3; ++row) {
        std::vector<Cell> cells;
        for (const auto &column : grid.questions())
            cells.emplace_back(row == 1 ? QString() : column.code);
        std::vector<ck::AddGridAnswerCellType *> pointers;
        for (auto &cell : cells)
            pointers.push_back(&cell);
        const auto gathered = ck::GridAnswerGathering::gather(grid.questions(), pointers, 1);
        grid.gaveAnswers(gathered.choices, gathered.labels);
    }
    grid.removeRow(0);
    grid.done(ck::IncidentReporter::currentReporter(), {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    ck::installTravelReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).object();
    ck::ProcessguideReading reading;
    const auto guide = ck::Processguide::fromJson(object, &reading);
    if (!guide)
        return 0;
    ck::ProcessguideToChatEventStoreParser::parse(*guide); // the unchecked guide too
    auto store = std::make_shared<ck::ProcessguideChatEventStore>(ck::IncidentReporter::currentReporter());
    // A guide loads unless it sent groups or questions of which none could be read; what could not
    // be read is left out.
    require(store->load(object) == !reading.nothingReadable(), "a readable guide does not load, or an unreadable one does");
    if (reading.nothingReadable())
        return 0;
    checkStep(*store);
    for (const auto &group : guide->visualGroups) {
        for (const auto &question : group.questions)
            typeAnswers(question);
    }
    // Every answer the rules name, given on every event; then the grids, with a report to keep
    // their rows now and then.
    // (Bounded, so that the harness's own loops stay linear in the input.)
    const std::vector<ck::ChatEventPtr> events = store->events;
    QStringList values;
    for (const auto &rule : store->visibilityRules()) {
        for (const auto &from : rule.fromControls)
            values << from.triggerValues;
    }
    values = values.mid(0, 16);
    for (std::size_t i = 0; i < events.size() && i < 64; ++i) {
        for (const QString &value : values)
            store->applyVisibilityRules(events[i]->id, value);
    }
    checkStep(*store);
    auto &reporter = ck::IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(nullptr);
    if (size % 2)
        reporter.createReportWithPreparedRisc(ck::IncidentReport::GenericTI);
    for (const auto &event : events) {
        if (event->contentIdentifier == QStringLiteral("Grid"))
            enterGrid(event);
    }
    return 0;
}
