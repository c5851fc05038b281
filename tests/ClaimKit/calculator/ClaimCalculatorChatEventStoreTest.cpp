// The calculator step of a travel claim against the sandbox back end, played headless by a
// customer: the calculators are fetched for the created claim, the grids' results saved locked and
// the claim archived with them; a failed fetch asks no expenses but saves and archives all the same;
// a failed save ends in the chat's error step with nothing archived; a failed archive is tried again
// at the customer's word, who may go on once a retry failed too; demo mode reaches no back end.
#include "../core/SandboxFixture.h"
#include "HostileSandbox.h"
#include "../processguide/GuideCustomer.h"
#include "../processguide/TravelRiscFixture.h"
#include "CalculatorSteps.h"

#include "ClaimKit/calculator/CalculatorResults.h"
#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <QFile>
#include <QRegularExpression>
#include <QJsonDocument>

using namespace ck;
using guidetest::FakeAnswerCell;
using guidetest::GuideCustomer;
using calctest::CalculatorOnly;

namespace claimcalculatorchateventstoretest {

// The id of a value of a template of the doctor's-visit calculators that the sandbox and the demo
// data serve, by calculator code, template name and value code.
QString valueId(const QString &calculatorCode, const QString &templateName, const QString &valueCode)
{
    QFile file(QStringLiteral(":/ClaimKit/PG-RE110-CC.json"));
    file.open(QIODevice::ReadOnly);
    for (const QJsonValue &calculator : QJsonDocument::fromJson(file.readAll()).array()) {
        if (calculator["definition"]["code"].toString() != calculatorCode)
            continue;
        for (const QJsonValue &t : calculator["templates"].toArray()) {
            if (t["definition"]["name"].toString() != templateName)
                continue;
            for (const QJsonValue &v : t["values"].toArray()) {
                if (v["code"].toString() == valueCode)
                    return v["id"].toString();
            }
        }
    }
    return {};
}

const QString kNextStep = QStringLiteral("bot next-step: Neste steg");

class CalculatorStep : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (HasFatalFailure())
            return;
        reporter().prepareForCreatingReport(guidetest::sandboxTravelRisc());
        reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel("RE1000"));
        reporter().registerIncidentPickerChoice(IncidentPickerChoice::subLevel("RE110", "PG-RE110", "SYKDOM"));
        ASSERT_FALSE(reporter().generateReportFromIncidentPickerChoices());
    }
    static IncidentReporter &reporter() { return IncidentReporter::currentReporter(); }

    // The claim created at the back end (or from the demo data), as the save step leaves it.
    void createIncident()
    {
        bool done = false, created = false;
        reporter().currentReport()->createIncident(reporter(), [&](bool success, OptionalError) {
            done = true;
            created = success;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        ASSERT_TRUE(created);
        sandbox.clearRequests();
    }

    void nextCalculatorAnswer(const char *method, int status, const QByteArray &body) const
    {
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/erstatningskalkulator/next-answer?method=" + method
                                    + "&status=" + QByteArray::number(status),
                                testsupport::SandboxProcess::caFile(), "PUT", body);
    }

    // Runs the step to its end (the next step's message) or to a question the customer has no answer for
    // (the error step); the transcript.
    QStringList run(const QStringList &choices, std::vector<std::vector<FakeAnswerCell>> rows = {}, bool *ended = nullptr)
    {
        ChatController controller(std::make_shared<CalculatorOnly>());
        GuideCustomer customer(controller, choices);
        customer.gridRows = std::move(rows);
        controller.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return customer.stuck || customer.transcript.contains(kNextStep); }, kWaitMs))
            << qPrintable(customer.transcript.join('\n'));
        if (ended)
            *ended = customer.transcript.contains(kNextStep);
        return customer.transcript;
    }

    // Method and path of the back end's calculator and archive requests, in order.
    QStringList calculatorRequests() const
    {
        QStringList seen;
        for (const auto &entry : backEndRequests()) {
            const QString path = entry.toObject()["path"].toString();
            if (path.contains("/erstatningskalkulator/") || path.contains("/arkiv/"))
                seen << entry.toObject()["method"].toString() + " " + path.section('/', 3, 4);
        }
        return seen;
    }
    QJsonObject bodyOf(const QString &method, const QString &pathPart) const
    {
        for (const auto &entry : backEndRequests()) {
            if (entry.toObject()["method"].toString() == method && entry.toObject()["path"].toString().contains(pathPart))
                return QJsonDocument::fromJson(entry.toObject()["body"].toString().toUtf8()).object();
        }
        return {};
    }
};

std::vector<FakeAnswerCell> expenseRow(const QString &kindId, const QString &amount)
{
    // Date, kind (a list), description, amount (checked by its column's validator).
    return {FakeAnswerCell({"2024-03-01"}, "1. mars 2024"), FakeAnswerCell({kindId}, "Legebesøk"), FakeAnswerCell::text("Legevakt"),
            FakeAnswerCell::text(amount)};
}

const QString kMedical = QStringLiteral("Har du hatt noen medisinske utgifter i forbindelse med denne saken?");
const QString kTransport = QStringLiteral("Har du hatt utgifter knyttet til transport i forbindelse med denne saken?");

TEST_F(CalculatorStep, TheCustomersRowsAreSavedLockedAndArchivedWithTheClaim)
{
    ASSERT_NO_FATAL_FAILURE(createIncident());
    const QString doctor = valueId("MEDISINSK", "Type utgift", "LEGE");
    ASSERT_FALSE(doctor.isEmpty());
    bool ended = false;
    const QStringList transcript = run({"MEDISINSK-affermative", "TRANSPORT-negative"},
                                       {expenseRow(doctor, "1 250,50"), expenseRow(doctor, "abc"), expenseRow(doctor, "99.9")},
                                       &ended);
    EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(transcript.contains("bot MEDISINSK: " + kMedical));
    EXPECT_TRUE(transcript.contains("modal MEDISINSK-modal"));
    EXPECT_TRUE(transcript.contains("bot TRANSPORT: " + kTransport));
    EXPECT_TRUE(transcript.contains("customer: Nei"));
    // The row with "abc" was refused at the form: two rows reached the grid.
    EXPECT_TRUE(transcript.contains("grid rows [1. mars 2024,1. mars 2024]")) << qPrintable(transcript.join('\n'));

    EXPECT_EQ(calculatorRequests(), (QStringList{"GET erstatningskalkulator/re", "POST erstatningskalkulator/re",
                                                 "POST skademelding/arkiv"}));
    const QJsonObject saved = bodyOf("POST", "/erstatningskalkulator/");
    EXPECT_EQ(saved["isLocked"], QJsonValue(true));
    const QJsonArray results = saved["calculatorTypeResults"].toArray();
    ASSERT_EQ(results.size(), 1);
    const QJsonArray rows = results[0]["rows"].toArray();
    ASSERT_EQ(rows.size(), 4); // header, two rows, summary
    QStringList amounts;
    for (int row = 1; row <= 2; ++row) {
        for (const QJsonValue &cell : rows[row]["values"].toArray()) {
            if (cell["value"].toString().contains('.'))
                amounts << cell["value"].toString();
        }
    }
    EXPECT_EQ(amounts, (QStringList{"1250.50", "99.90"}));

    const QJsonObject archived = bodyOf("POST", "/arkiv/");
    EXPECT_TRUE(archived["besvarelse"].isObject());
    EXPECT_EQ(archived["calculatorResult"].toObject()["calculatorTypeResults"], saved["calculatorTypeResults"]);
}

// The claim exists once the calculators are asked for: a failed fetch asks no expenses, but the
// claim is still saved and archived, the customer is told they can send expenses later, and the
// chat goes on.
TEST_F(CalculatorStep, AFailedFetchIsArchivedWithoutExpensesAndTheChatGoesOn)
{
    const std::pair<int, QByteArray> answers[] = {
        {500, R"({"feilmelding":"Intern feil"})"}, // the back end fails
        {200, R"({"kalkulatorer":[]})"},           // an answer that is no list
        {200, R"([{"definition":{}}])"},           // a list without one readable calculator
    };
    for (const auto &[status, body] : answers) {
        SCOPED_TRACE(body.toStdString());
        ASSERT_NO_FATAL_FAILURE(createIncident());
        nextCalculatorAnswer("GET", status, body);
        bool ended = false;
        const QStringList transcript = run({}, {}, &ended);
        EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
        EXPECT_TRUE(transcript.filter("offered error-event").isEmpty()) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(transcript.filter("bot "),
                  (QStringList{"bot saved: Skademeldingen er sendt",
                               "bot calculators-unavailable: Skademeldingen din er registrert, men jeg fikk ikke hentet spørsmålene "
                               "om utgifter nå. Har du hatt utgifter, kan du sende dem til oss senere.",
                               kNextStep}));
        EXPECT_EQ(calculatorRequests(), (QStringList{"GET erstatningskalkulator/re", "POST erstatningskalkulator/re",
                                                     "POST skademelding/arkiv"}));
        EXPECT_EQ(bodyOf("POST", "/erstatningskalkulator/"),
                  QJsonDocument::fromJson(R"({"calculatorTypeResults":[],"isLocked":true})").object());
        EXPECT_TRUE(bodyOf("POST", "/arkiv/")["besvarelse"].isObject());
        EXPECT_TRUE(log->allText().contains("Could not fetch claim calculators. Received error: "));
    }
}

TEST_F(CalculatorStep, NoCalculatorsSavesAnEmptyListAndGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(createIncident());
    nextCalculatorAnswer("GET", 200, "[]");
    bool ended = false;
    const QStringList transcript = run({}, {}, &ended);
    EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(transcript.filter("bot "), (QStringList{"bot saved: Skademeldingen er sendt", kNextStep}));
    EXPECT_EQ(bodyOf("POST", "/erstatningskalkulator/"), QJsonDocument::fromJson(R"({"calculatorTypeResults":[],"isLocked":true})").object());
    EXPECT_EQ(bodyOf("POST", "/arkiv/")["calculatorResult"].toObject()["calculatorTypeResults"], QJsonArray());
}

TEST_F(CalculatorStep, AFailedSaveIsNotArchived)
{
    ASSERT_NO_FATAL_FAILURE(createIncident());
    nextCalculatorAnswer("POST", 500, R"({"feilmelding":"Intern feil"})");
    bool ended = true;
    const QStringList transcript = run({"MEDISINSK-negative", "TRANSPORT-negative"}, {}, &ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(transcript.filter("offered error-event").size(), 1) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(calculatorRequests(), (QStringList{"GET erstatningskalkulator/re", "POST erstatningskalkulator/re"}));
}

// The claim (and its expenses, when there are any) is saved when the archive fails: the customer is
// told what is saved and asked to try again, the retry archives without saving again, and the chat
// goes on to the claim details.
TEST_F(CalculatorStep, AFailedArchiveIsRetriedAloneAndTheChatGoesOn)
{
    const QString doctor = valueId("MEDISINSK", "Type utgift", "LEGE");
    ASSERT_FALSE(doctor.isEmpty());
    const QString retryQuestion = QStringLiteral("offered archive-failed [archive-retry]");
    const QString withExpenses = QStringLiteral("bot archive-failed: Skademeldingen og utgiftene dine er lagret, men jeg fikk ikke "
                                                "lagt utgiftene ved skademeldingen. Vil du prøve igjen?");
    const QString claimOnly = QStringLiteral("bot archive-failed: Skademeldingen din er lagret, men jeg fikk ikke lagt den i "
                                             "arkivet. Vil du prøve igjen?");
    struct Case {
        const char *name;
        QByteArray calculators; // the list the back end answers with; empty: its own
        QStringList choices;
        std::vector<std::vector<FakeAnswerCell>> rows;
        QString told;
    };
    const Case cases[] = {
        {"after expenses", {}, {"MEDISINSK-affermative", "TRANSPORT-negative", "archive-retry"}, {expenseRow(doctor, "300")}, withExpenses},
        {"after \"Nei\" to every calculator", {}, {"MEDISINSK-negative", "TRANSPORT-negative", "archive-retry"}, {}, claimOnly},
        {"without calculators", "[]", {"archive-retry"}, {}, claimOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(createIncident());
        if (!c.calculators.isEmpty())
            nextCalculatorAnswer("GET", 200, c.calculators);
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/incidents/archive-next-answer?status=500",
                                testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding":"Arkivet er nede"})");
        bool ended = false;
        const QStringList transcript = run(c.choices, c.rows, &ended);
        EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(transcript.filter(retryQuestion).size(), 1) << qPrintable(transcript.join('\n'));
        EXPECT_TRUE(transcript.contains(c.told)) << qPrintable(transcript.join('\n'));
        EXPECT_TRUE(transcript.filter("offered error-event").isEmpty()) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(calculatorRequests(), (QStringList{"GET erstatningskalkulator/re", "POST erstatningskalkulator/re",
                                                     "POST skademelding/arkiv", "POST skademelding/arkiv"}));
        EXPECT_TRUE(transcript.contains(kNextStep));
    }
}

// An archive that stays down: after a failed retry the customer may go on to the claim details.
TEST_F(CalculatorStep, AfterAFailedRetryTheCustomerMayGoOnWithoutTheArchive)
{
    ASSERT_NO_FATAL_FAILURE(createIncident());
    nextCalculatorAnswer("GET", 200, "[]");
    ASSERT_TRUE(testsupport::setHostile(sandbox, "500", "/skademelding/arkiv/"));
    bool ended = false;
    const QStringList transcript = run({"archive-retry", "archive-retry", "archive-skip"}, {}, &ended);
    const int archives = testsupport::hostileHits(sandbox);
    testsupport::clearHostile(sandbox);
    EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(transcript.filter(QRegularExpression("^offered ")),
              (QStringList{"offered archive-failed [archive-retry]", "offered archive-failed-again [archive-retry,archive-skip]",
                           "offered archive-failed-again [archive-retry,archive-skip]"}))
        << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(transcript.contains("bot archive-failed-again: Det gikk ikke denne gangen heller. Skademeldingen din er lagret, men "
                                    "jeg fikk ikke lagt den i arkivet. Du kan prøve igjen, eller gå videre."))
        << qPrintable(transcript.join('\n'));
    EXPECT_EQ(archives, 3);
    EXPECT_TRUE(transcript.filter("offered error-event").isEmpty());
}

TEST_F(CalculatorStep, MissingRiskIncidentOrTravelReportFailWithTheirReasons)
{
    auto store = std::make_shared<ClaimCalculatorChatEventStore>(IncidentReporter::currentReporter());
    auto outcome = [&](bool initialise) {
        std::optional<ChatEventStoreError> error;
        bool done = false, success = true;
        auto completion = [&](bool ok, std::optional<ChatEventStoreError> e) {
            done = true;
            success = ok;
            error = e;
        };
        if (initialise)
            store->initialize(completion);
        else
            store->onStoreCompleted(completion);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        EXPECT_FALSE(success);
        return error ? error->reason() : QStringLiteral("no error");
    };
    EXPECT_EQ(outcome(true), ClaimCalculatorChatEventStore::noCreatedIncidentReason());
    EXPECT_EQ(outcome(false), ClaimCalculatorChatEventStore::noCreatedIncidentReason());
    reporter().prepareForCreatingReport(chattest::RiscFixtures::carRisc());
    EXPECT_EQ(outcome(false), ClaimCalculatorChatEventStore::noRiscReason());
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(CalculatorStep, DemoModeAsksNoBackEnd)
{
    host->demo = true;
    ASSERT_NO_FATAL_FAILURE(createIncident());
    const QString doctor = valueId("MEDISINSK", "Type utgift", "LEGE");
    bool ended = false;
    const QStringList transcript = run({"MEDISINSK-affermative", "TRANSPORT-negative"}, {expenseRow(doctor, "300")}, &ended);
    EXPECT_TRUE(ended) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(transcript.contains("bot MEDISINSK: " + kMedical));
    EXPECT_TRUE(backEndRequests().isEmpty());
    const auto results = CalculatorResults::of(*reporter().currentReport());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rows.size(), 3u);
    EXPECT_TRUE(log->allText().contains("Demo is running."));
}

} // namespace claimcalculatorchateventstoretest
