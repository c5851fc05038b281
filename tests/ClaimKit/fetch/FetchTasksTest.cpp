#include "SandboxFixture.h"

#include "ClaimKit/core/TaskManager.h"
#include "ClaimKit/fetch/DemoDataImports.h"
#include "ClaimKit/fetch/FetchTasks.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace ck;

class FetchTasksTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        DataManager::sharedManager().setApplicationDocumentsDirectory(documents.path());
    }
    void tearDownAfterCheck() override
    {
        TaskManager::sharedManager().cancelAllTasks();
        DataManager::sharedManager().resetDatabase();
        SandboxTest::tearDownAfterCheck();
    }

    ContextPtr mainContext() { return DataManager::sharedManager().managedObjectContext(); }

    struct Outcome {
        bool success = false;
        std::optional<RequestError> error;
    };
    // Runs a queueing operation and waits for its completion.
    template <typename Start>
    std::optional<Outcome> await(Start start)
    {
        auto outcome = std::make_shared<std::optional<Outcome>>();
        start([outcome](bool success, const std::optional<RequestError> &error) { *outcome = Outcome{success, error}; });
        if (!QTest::qWaitFor([&] { return outcome->has_value(); }, kWaitMs))
            return std::nullopt;
        return *outcome;
    }
    // Runs one task's attempt and waits for its outcome.
    std::optional<JSONResult> run(Task &task)
    {
        auto result = std::make_shared<std::optional<JSONResult>>();
        task.execute([result](const JSONResult &outcome) { *result = outcome; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, kWaitMs))
            return std::nullopt;
        return *result;
    }
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const auto &entry : backEndRequests())
            paths << entry.toObject().value("path").toString();
        return paths;
    }

    QTemporaryDir documents;
};

TEST_F(FetchTasksTest, CustomerInsurancesRisksAndClaimsArriveFromTheBackEnd)
{
    const auto fetched = await([](auto done) { NetworkManager::fetchCustomerAndInsurances(done); });
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->success);
    EXPECT_FALSE(fetched->error);

    auto customer = Customer::loggedInCustomer();
    ASSERT_TRUE(customer);
    EXPECT_FALSE(customer->firstName().isEmpty());
    const auto riscs = Risc::fetchAll(mainContext());
    ASSERT_GE(riscs.size(), 2u);
    EXPECT_EQ(CIRisc::fetchAll(mainContext()).size() + TIRisc::fetchAll(mainContext()).size(), riscs.size());
    EXPECT_FALSE(CIRisc::fetchAll(mainContext()).empty());
    EXPECT_FALSE(TIRisc::fetchAll(mainContext()).empty());
    EXPECT_FALSE(Coverage::fetchAll(mainContext()).empty());
    for (const auto &risc : riscs)
        EXPECT_EQ(risc->insurance()->customer(), customer);

    // Customer, insurances, then each stored risk in the order of its product risk number.
    QStringList expected{"/ip-web/kunde", "/ip-web/forsikringer"};
    for (const auto &risc : riscs)
        expected << QStringLiteral("/ip-web/forsikringer/%1/risikoer/%2").arg(risc->insuranceNumber(), risc->riscNumber());
    EXPECT_EQ(requestedPaths(), expected);

    const auto claims = await([](auto done) { NetworkManager::fetchClaims(done); });
    ASSERT_TRUE(claims);
    EXPECT_TRUE(claims->success);
    const auto stored = Claim::fetchAll(mainContext());
    EXPECT_FALSE(stored.empty());
    const auto car = CIRisc::fetchAll(mainContext()).front();
    for (const auto &claim : Claim::activeClaims(car)) {
        EXPECT_TRUE(claim->isActive());
        EXPECT_EQ(claim->riscNumber(), car->riscNumber());
    }
}

TEST_F(FetchTasksTest, AFailedRiskIsReportedEvenWhenItIsNotTheLast)
{
    // The back end lists both risks but cannot deliver the car risk, the first in the order of
    // product risk numbers.
    host->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/failing-risk/83027465/"));
    const auto fetched = await([](auto done) { NetworkManager::fetchCustomerAndInsurances(done); });
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(fetched->success);
    EXPECT_EQ(fetched->error, RequestError::httpResponse(HTTPResponseError::fromStatusCode(503)));
    EXPECT_EQ(log->messages(LogLevel::Error).filter(QStringLiteral("Fetching risk 83027465 of insurance 72380951 failed")).size(), 1);
    // The risk after it was fetched all the same.
    EXPECT_EQ(log->messages(LogLevel::Debug).filter(QStringLiteral("/risikoer/83027466] (200)")).size(), 1);
}

TEST_F(FetchTasksTest, ARiskTheBackEndNoLongerListsIsRemovedAndFailsNothing)
{
    // A risk stored earlier that the back end has since dropped: fetching it would answer 404 at
    // every opening of the overview.
    bool customer = false;
    DataManager::sharedManager().importCustomer(QJsonDocument::fromJson(R"({"id":"19028512345"})").object(),
                                                [&](const auto &) { customer = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer; }, kWaitMs));
    bool stored = false;
    DataManager::sharedManager().importInsurances(
        QJsonDocument::fromJson(R"([{"beskrivelse":"Gammel reise","risikoer":[{"risikonummer":"999","produktrisikonummer":"1270",
            "forsikringsnummer":"1","dekninger":[]}]}])").array(),
        [&](const auto &error) { stored = !error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }, kWaitMs));

    const auto fetched = await([](auto done) { NetworkManager::fetchCustomerAndInsurances(done); });
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->success);
    EXPECT_FALSE(fetched->error);
    EXPECT_TRUE(requestedPaths().filter(QStringLiteral("/risikoer/999")).isEmpty());
    QStringList numbers;
    for (const auto &risc : Risc::fetchAll(mainContext()))
        numbers << risc->riscNumber();
    EXPECT_EQ(numbers, QStringList({"83027465", "83027466"}));
    EXPECT_TRUE(log->messages(LogLevel::Error).isEmpty());
}

TEST_F(FetchTasksTest, ClaimsThatCouldNotBeSavedAreAFailure)
{
    ASSERT_TRUE(await([](auto done) { NetworkManager::fetchCustomerAndInsurances(done); }));
    {
        SQLite::Database db(QDir(documents.path()).filePath(QStringLiteral("Solvarkin_Meld_Skade.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"Claim\" BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    const auto claims = await([](auto done) { NetworkManager::fetchClaims(nullptr, done); });
    ASSERT_TRUE(claims);
    EXPECT_FALSE(claims->success);
    ASSERT_TRUE(claims->error);
    EXPECT_EQ(claims->error->kind(), RequestError::Kind::Serialization);

    // The demo claims go the same way.
    auto demo = std::make_shared<std::optional<JSONResult>>();
    DemoDataImports::mockFetchedClaims([demo](const JSONResult &result) { *demo = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return demo->has_value(); }, kWaitMs));
    ASSERT_FALSE((*demo)->isSuccess());
    EXPECT_EQ((*demo)->error()->kind(), RequestError::Kind::Serialization);
    mainContext()->reset();
    EXPECT_TRUE(Claim::fetchAll(mainContext()).empty());
}

TEST_F(FetchTasksTest, AnswersOfTheWrongShapeFailAndImportNothing)
{
    const struct {
        const char *shape;
        std::function<std::shared_ptr<Task>()> task;
        const char *message; // empty: success
    } cases[] = {
        {"array", [] { return std::make_shared<FetchCustomerTask>(); }, "Unexpected json format for Customer JSON"},
        {"object", [] { return std::make_shared<FetchInsurancesTask>(); }, "Unexpected json format for Insurance JSON"},
        {"mixed", [] { return std::make_shared<FetchInsurancesTask>(); }, "Unexpected json format for Insurance JSON"},
        {"array", [] { return std::make_shared<FetchRiscTask>("1", "2", std::make_shared<Insurance>(), TaskCompletion{}); },
         "Unexpected json format for Risc JSON"},
        {"object", [] { return std::make_shared<FetchClaimsTask>(); }, "Unexpected json format for Claims JSON"},
        {"mixed", [] { return std::make_shared<FetchClaimsTask>(); }, "Unexpected json format for Claims JSON"},
        {"empty", [] { return std::make_shared<FetchClaimsTask>(); }, ""},
    };
    for (const auto &c : cases) {
        host->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/shape/%1/").arg(QLatin1String(c.shape)));
        auto task = c.task();
        const auto result = run(*task);
        ASSERT_TRUE(result) << c.shape;
        if (*c.message) {
            ASSERT_FALSE(result->isSuccess()) << c.shape << " " << task->typeName().toStdString();
            EXPECT_EQ(result->error()->kind(), RequestError::Kind::ModelJSONParsingError);
            EXPECT_EQ(result->error()->parsingText(), QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(result->isSuccess());
            EXPECT_EQ(result->value(), QJsonValue(QJsonArray()));
        }
    }
    EXPECT_TRUE(Customer::fetchAll(mainContext()).empty());
    EXPECT_TRUE(Insurance::fetchAll(mainContext()).empty());
    EXPECT_TRUE(Claim::fetchAll(mainContext()).empty());
}

// The host's sign-out begins while the customer's answer is on its way, and then at each step of
// its way into the store: just before the framework's n-th question whether the session the
// request went under is still the present one, for each n until the answer is kept. Once the
// framework has heard that the session ended, nothing of the answer is in the store, neither in
// the screens' context nor in the file.
TEST_F(FetchTasksTest, AnAnswerKeepsNothingOnceItsSessionHasEnded)
{
    const QString file = QDir(documents.path()).filePath(QStringLiteral("Solvarkin_Meld_Skade.sqlite"));
    const auto nothingStored = [&] {
        const bool none = Customer::fetchAll(mainContext()).empty();
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        return none && db.execAndGet("SELECT COUNT(*) FROM \"Customer\"").getInt() == 0;
    };

    const QString path = QStringLiteral("/ip-web/kunde");
    ASSERT_TRUE(sandbox.holdAnswers(path));
    FetchCustomerTask heldTask;
    auto held = std::make_shared<std::optional<JSONResult>>();
    heldTask.execute([held](const JSONResult &outcome) { *held = outcome; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sandbox.arrivedRequests().isEmpty(); }, kWaitMs));
    host->signOut();
    ASSERT_TRUE(sandbox.letAnswersGo(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->has_value(); }, kWaitMs));
    ASSERT_FALSE((*held)->isSuccess());
    EXPECT_EQ((*held)->error()->kind(), RequestError::Kind::SessionEnded);
    EXPECT_TRUE(nothingStored());

    bool kept = false;
    for (int answers = 0; answers <= 10 && !kept; ++answers) {
        DataManager::sharedManager().resetDatabase();
        host = TestHost::install();
        host->signOutAfter(answers);
        FetchCustomerTask task;
        const auto result = run(task);
        ASSERT_TRUE(result) << answers;
        kept = result->isSuccess();
        if (kept) {
            EXPECT_LE(host->sessionQuestions(), answers) << "kept after hearing that the session ended";
            EXPECT_TRUE(Customer::loggedInCustomer());
            continue;
        }
        EXPECT_EQ(result->error()->kind(), RequestError::Kind::SessionEnded) << answers;
        EXPECT_TRUE(nothingStored()) << answers;
    }
    EXPECT_TRUE(kept) << "the answer of a session that lasts is kept";
}

// The store is reset while a fetch's answer is on its way, without a sign-out (the session the
// answer was asked under lasts): the answer that comes then opens no store, neither the one that
// went nor a new one, and keeps nothing; the next customer's own first use builds an empty store.
TEST_F(FetchTasksTest, AnAnswerHeldOverAResetOpensNoStore)
{
    const struct {
        const char *path;
        std::function<std::unique_ptr<Task>()> make;
    } cases[] = {
        {"/ip-web/kunde", [] { return std::make_unique<FetchCustomerTask>(); }},
        {"/ip-web/skader", [] { return std::make_unique<FetchClaimsTask>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        mainContext(); // the store the request goes out for
        sandbox.clearRequests();
        const QString path = QString::fromLatin1(c.path);
        ASSERT_TRUE(sandbox.holdAnswers(path));
        const auto task = c.make();
        auto held = std::make_shared<std::optional<JSONResult>>();
        task->execute([held](const JSONResult &outcome) { *held = outcome; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sandbox.arrivedRequests().isEmpty(); }, kWaitMs));
        DataManager::sharedManager().resetDatabase();
        ASSERT_FALSE(DataManager::sharedManager().storeExists());
        ASSERT_TRUE(sandbox.letAnswersGo(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return held->has_value(); }, kWaitMs));
        EXPECT_FALSE(DataManager::sharedManager().storeExists()) << "the answer opened a store";
        ASSERT_FALSE((*held)->isSuccess());
        EXPECT_EQ((*held)->error()->kind(), RequestError::Kind::SessionEnded);

        EXPECT_TRUE(Customer::fetchAll(mainContext()).empty());
        EXPECT_TRUE(Claim::fetchAll(mainContext()).empty());
        EXPECT_TRUE(DataManager::sharedManager().storeExists());
        DataManager::sharedManager().resetDatabase();
    }
}

// A task queued for the customer who leaves runs after the store's reset: its operation had begun
// (past its cancellation check) as the reset cancelled the queue. It goes by the store it was queued
// for and opens none, in demo mode (whose imports begin at once) as with the back end.
TEST_F(FetchTasksTest, ATaskQueuedBeforeAResetAndRunAfterItOpensNoStore)
{
    const struct {
        const char *name;
        bool demo;
        std::function<std::unique_ptr<Task>(const std::shared_ptr<Insurance> &)> make;
    } cases[] = {
        {"demo customer", true, [](const auto &) { return std::make_unique<FetchCustomerTask>(); }},
        {"demo insurances", true, [](const auto &) { return std::make_unique<FetchInsurancesTask>(); }},
        {"demo risk", true,
         [](const auto &insurance) {
             return std::make_unique<FetchRiscTask>(QStringLiteral("72380951"), QStringLiteral("1"), insurance,
                                                    TaskCompletion{});
         }},
        {"customer", false, [](const auto &) { return std::make_unique<FetchCustomerTask>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host->demo = c.demo;
        // The customer's store, with the insurance a risk round read from it.
        const auto insurance = Insurance::create(mainContext());
        const auto task = c.make(insurance);
        DataManager::sharedManager().resetDatabase();
        const auto result = run(*task);
        ASSERT_TRUE(result);
        EXPECT_FALSE(DataManager::sharedManager().storeExists()) << "the task opened a store";
        EXPECT_EQ(result->isSuccess() ? std::nullopt : std::optional(result->error()->kind()),
                  RequestError::Kind::SessionEnded);
    }
}

TEST_F(FetchTasksTest, ARiskTaskWithoutItsFieldsFailsAtOnceAndSendsNothing)
{
    FetchRiscTask bare;
    const auto result = run(bare);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error()->kind(), RequestError::Kind::InvalidRequest);
    FetchRiscTask noInsurance(QStringLiteral("1"), QStringLiteral("2"), nullptr, {});
    EXPECT_EQ(run(noInsurance)->error()->kind(), RequestError::Kind::InvalidRequest);
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(FetchTasksTest, WithoutAHostTheDemoDataIsImported)
{
    setFrameworkDelegate(nullptr);
    const auto fetched = await([](auto done) { NetworkManager::fetchCustomerAndInsurances(done); });
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->success);
    EXPECT_TRUE(Customer::loggedInCustomer());
    EXPECT_FALSE(CIRisc::fetchAll(mainContext()).empty());
    EXPECT_FALSE(TIRisc::fetchAll(mainContext()).empty());
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains(QStringLiteral("Demo is running. Mocking with fake response")));

    // The claims task has no demo path: without a host there is no base URL to send it to.
    FetchClaimsTask claims;
    const auto result = run(claims);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->isSuccess());
    EXPECT_EQ(result->error()->kind(), RequestError::Kind::InvalidRequest);
    EXPECT_TRUE(Claim::fetchAll(mainContext()).empty());
    EXPECT_TRUE(backEndRequests().isEmpty());
}
