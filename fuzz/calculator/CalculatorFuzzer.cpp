// Feeds arbitrary bytes through what the calculator step does with the back end's calculators and
// the customer's typing: read as a calculator list, the chat script built from it, the answers of
// each grid checked and turned into a result table and its save body; read as text, an amount.
// Nothing may crash or hang; the script's ids must be unique and lead to events it holds; a result
// must have a cell for every template of its row's kind; an amount must read back as itself.
#include "ClaimKit/calculator/CalculatorAmount.h"
#include "ClaimKit/calculator/CalculatorAnswerCheck.h"
#include "ClaimKit/calculator/CalculatorRequests.h"
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"
#include "ClaimKit/calculator/CreateClaimCalculatorRequestPayload.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkScript(const std::vector<ck::ClaimCalculator> &calculators)
{
    ck::IncidentReporter claim;
    const auto [events, actions] = ck::ClaimCalculatorToChatEventStoreParser::eventsAndActions(claim, calculators);
    QSet<QString> ids;
    for (const auto &event : events) {
        require(!ids.contains(event->id), "two events share an id");
        ids.insert(event->id);
    }
    for (const auto &event : events) {
        if (event->continuingEventId)
            require(ids.contains(*event->continuingEventId), "an event continues to no event");
    }
    for (const auto &action : actions) {
        if (action->trailingEventId)
            require(ids.contains(*action->trailingEventId), "an action leads to no event");
    }
}

// Every template answered: with each of its values' ids, and with the texts a customer might type.
void checkResults(const ck::ClaimCalculator &calculator, const QString &typed)
{
    const QStringList texts{typed, QStringLiteral("1 250,50"), QStringLiteral("-1"), QString()};
    for (const QString &text : texts) {
        std::vector<ck::ClaimCalculatorAnswer> row;
        for (const auto &field : calculator.templates) {
            row.push_back({text, field.id});
            for (const auto &value : field.values)
                row.push_back({value.id, field.id});
        }
        QString reason;
        const auto checked = ck::CalculatorAnswerCheck::check(calculator, {row, {}}, row, &reason);
        require(checked || !reason.isEmpty(), "an answer refused without a reason");
        const auto result = calculator.calculatorResult(checked ? checked->rows : std::vector<std::vector<ck::ClaimCalculatorAnswer>>{row},
                                                        checked ? checked->headerAnswers : row);
        require(result.rows.size() == (checked ? checked->rows.size() : 1) + 2, "a result without header or summary");
        for (const auto &resultRow : result.rows) {
            std::size_t expected = 0;
            for (const auto &field : calculator.templates) {
                const bool kind = (resultRow.type == ck::CalculatorResultRowType::header && field.calculatorColumnType == ck::CalculatorColumnType::header)
                    || (resultRow.type == ck::CalculatorResultRowType::column && field.calculatorColumnType == ck::CalculatorColumnType::column)
                    || (resultRow.type == ck::CalculatorResultRowType::summary && field.calculatorColumnType == ck::CalculatorColumnType::summary);
                expected += kind ? 1 : 0;
            }
            // A multi-select template gives a cell for each value chosen, so a row may hold more.
            require(resultRow.values.size() >= expected, "a row without a cell for each template of its kind");
        }
        (void)ck::CreateClaimCalculatorRequestPayload({result}).toJSON();
    }
}

void checkAmount(const QString &text)
{
    for (bool whole : {false, true}) {
        const auto amount = whole ? ck::CalculatorAmount::parseWhole(text) : ck::CalculatorAmount::parse(text);
        if (!amount)
            continue;
        require(amount->hundredths() >= 0, "a negative amount");
        const auto again = whole ? ck::CalculatorAmount::parseWhole(amount->wireText()) : ck::CalculatorAmount::parse(amount->wireText());
        require(again && again->hundredths() == amount->hundredths(), "an amount that does not read back");
        require(!amount->formatted().isEmpty(), "an amount without its text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_calculator";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    checkAmount(text);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    std::optional<ck::RequestError> readError;
    const QJsonValue answer = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const std::vector<ck::ClaimCalculator> calculators = ck::CalculatorRequests::readCalculators(answer, &readError);
    checkScript(calculators);
    for (const auto &calculator : calculators) {
        checkResults(calculator, text.left(40));
        (void)calculator.columnQuestions();
        (void)calculator.headerQuestions();
    }
    return 0;
}
