/*
 * Holds a grid's rows from the event's arrival until they are recorded. inject must come first: it
 * sets the grid type, and without one gaveAnswers keeps no row and done stays open. Rows live
 * twice, as choices in m_rows and as text in m_table, so an add, edit or removal goes to both at
 * the same index. done then either stores the numbered choices in the current report or hands rows
 * and header answers to the calculator, which it fetches from the event again.
 */
#include "ClaimKit/processguide/grid/GridModel.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/processguide/grid/CalculatorGridSource.h"
#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/processguide/step/ProcessguideAnswerError.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

namespace ck {

namespace {

constexpr char kLogFile[] = "GridViewController";

// The calculator behind a calculator event: its content provider completes at once with the
// source's content. A provider that answers later, or with anything else, gives none.
CalculatorGridSourcePtr calculatorSource(const ChatEventPtr &event)
{
    CalculatorGridSourcePtr source;
    if (!event || !event->embedableContentProvider)
        return source;
    event->embedableContentProvider->prepareContent([&source](EmbedableContentPtr content, OptionalError) {
        if (content)
            source = content->calculatorGridSource();
    });
    return source;
}

// One answer per value of a cell: a multi-select column answers with every value the customer
// chose, in order; a cell without a value gives one answer without one.
std::vector<ClaimCalculatorAnswer> calculatorAnswers(const std::vector<ProccessguideChoice> &choices)
{
    // The question code serves as the template id: a choice with code "X" and values "a" and "b"
    // gives two answers, "a" and "b", both with template "X".
    std::vector<ClaimCalculatorAnswer> answers;
    for (const ProccessguideChoice &choice : choices) {
        if (choice.answerValues.isEmpty())
            answers.push_back({std::nullopt, choice.questionCode});
        for (const QString &value : choice.answerValues)
            answers.push_back({value, choice.questionCode});
    }
    return answers;
}

GridModel::Done failed(const QString &reason)
{
    return {GridModel::Outcome::Failed, ProcessguideAnswerError{reason}};
}

} // namespace

QString GridModel::fullMessage()
{
    return QStringLiteral("Du kan ikke legge til flere enn %1 rader.").arg(kMaximumRows);
}

void GridModel::inject(const ChatEventPtr &event)
{
    // Kept even when the checks below turn the event away, so event() and questionText() still
    // work for it.
    m_event = event;
    const auto *guideEvent = dynamic_cast<const ProcessguideChatEvent *>(event.get());
    // A grid without columns has nothing to record: it gets no grid type, so no row is kept.
    if (!guideEvent || !guideEvent->question || !guideEvent->question->questions || guideEvent->question->questions->empty())
        return;
    m_questions = guideEvent->question->questionsBySequence();
    if (const CalculatorGridSourcePtr source = calculatorSource(event))
        m_headerQuestions = source->headerQuestions();
    // Built after the header questions are known, because their count is the length of section 0.
    m_table = GridAnswerTable(int(m_headerQuestions.size()));
    switch (guideEvent->questionControlType()) {
    case ProcessguideQuestionControlType::Grid:
        m_gridType = GridType::Processguide;
        break;
    case ProcessguideQuestionControlType::CalculatorGrid:
        m_gridType = GridType::Calculator;
        break;
    // The grid type is not set here, so on a first inject no row is kept afterwards, although the
    // questions are already loaded.
    default:
        Logger::debug(QStringLiteral("Question control type was not the expected type Grid or CalculatorGrid."), kLogFile,
                      QStringLiteral("inject"), __LINE__);
    }
}

QString GridModel::questionText() const
{
    return m_event && !m_event->messageLines.isEmpty() ? m_event->messageLines.first() : QString();
}

QStringList GridModel::shown(const QStringList &labels)
{
    // A row shows its first answer; the others are in the report.
    return labels.isEmpty() ? QStringList() : QStringList{labels.first()};
}

std::optional<QString> GridModel::gaveAnswers(const std::vector<ProccessguideChoice> &choices, const QStringList &labels)
{
    // An empty result means there is no message for the customer, not that the row was kept; the
    // full-grid text is the only one returned.
    if (!m_gridType) {
        Logger::debug(QStringLiteral("No grid type to work with."), kLogFile, QStringLiteral("gaveAnswers(_:labels:)"), __LINE__);
        return std::nullopt;
    }
    // Checked before either list is touched, so a refused row leaves both as they were. With 99
    // rows present the 100th is taken; the next one is refused.
    if (!canAddRow())
        return fullMessage();
    m_rows.push_back({choices, labels});
    m_table.addAnswer(shown(labels));
    return std::nullopt;
}

void GridModel::replaceRow(std::size_t index, const std::vector<ProccessguideChoice> &choices, const QStringList &labels)
{
    if (index >= m_rows.size())
        return;
    m_rows[index] = {choices, labels};
    m_table.replaceAnswer(index, shown(labels));
}

void GridModel::removeRow(std::size_t index)
{
    if (index >= m_rows.size())
        return;
    // Later rows move up by one in both lists. Sequence numbers come from the position at save
    // time, so a removal leaves no gap in them.
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(index));
    m_table.removeAnswer(index);
}

GridModel::Done GridModel::done(IncidentReporter &claim, const std::vector<AddGridAnswerCellType *> &headerCells)
{
    if (!m_gridType) {
        Logger::debug(QStringLiteral("No gridtype defined!"), kLogFile, QStringLiteral("doneButtonPressed"), __LINE__);
        return {Outcome::StaysOpen, std::nullopt};
    }
    return *m_gridType == GridType::Processguide ? saveProcessguideChoices(claim) : saveCalculatorAnswers(headerCells);
}

GridModel::Done GridModel::saveProcessguideChoices(IncidentReporter &claim) const
{
    std::vector<ProccessguideChoice> all;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // Each choice is a copy, so the number set on it does not reach m_rows, and another save
        // numbers the rows from their positions again.
        for (ProccessguideChoice choice : m_rows[row].choices) {
            // Positions count from 0 and sequences from 1, and the choices of one row share a
            // number: two rows of three choices give 1, 1, 1, 2, 2, 2.
            choice.sequence = qint64(row) + 1;
            all.push_back(std::move(choice));
        }
    }
    if (!ProcessguideAnswers::storeForCurrentReport(claim, all))
        return failed(ProcessguideAnswers::noReportReason());
    return {Outcome::Completed, std::nullopt};
}

GridModel::Done GridModel::saveCalculatorAnswers(const std::vector<AddGridAnswerCellType *> &headerCells) const
{
    // The header is read only now, and without a sequence, since it belongs to no row. One invalid
    // cell ends the save here, with the errors marked and the calculator not yet asked.
    const GridAnswerGathering::Gathered header = GridAnswerGathering::gather(m_headerQuestions, headerCells, std::nullopt);
    if (!header.valid)
        return {Outcome::StaysOpen, std::nullopt};
    const CalculatorGridSourcePtr source = calculatorSource(m_event);
    if (!source)
        return failed(QStringLiteral("No calculator to work with"));
    std::vector<std::vector<ClaimCalculatorAnswer>> rows;
    for (const Row &row : m_rows)
        rows.push_back(calculatorAnswers(row.choices));
    if (const auto reason = source->storeResult(rows, calculatorAnswers(header.choices)))
        return failed(*reason);
    return {Outcome::Completed, std::nullopt};
}

} // namespace ck
