/*
 * Runs the shared data manager's imports of customers, insurances, single risks and claims from
 * JSON to disk and checks both ends of a save: the rows of the SQLite file, counted over a
 * connection of its own, and the objects the main context hands out. The fixture's await starts an
 * import and reports its error, its number of completions and whether it ended on the main queue.
 * An insurance list needs a stored customer, so the shared helper imports the customer first.
 * Further tests disturb the import: a refused save, a database reset before or in the middle of
 * it, and a store with older tables.
 */
#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>

#include <utility>

using namespace ck;

namespace {

// Two insurances with one risk each: car risk 1 (product 1465, insurance number 10, one coverage)
// and travel risk 2 (product 1884, insurance number 11, no coverage). A full import therefore
// gives 2 rows in Risc and 1 in Coverage. The claims in the tests below point at the same pairs,
// 10 with 1 and 11 with 2.
const char *kInsurances = R"([
  {"beskrivelse":"Bilforsikring","risikoer":[{"risikonummer":"1","produktrisikonummer":"1465","kjennemerke":"EK 12345",
    "forsikringsnummer":"10","dekninger":[{"produktdekningnavn":"Vogn Hel","rangering":1}]}]},
  {"beskrivelse":"Reiseforsikring","risikoer":[{"risikonummer":"2","produktrisikonummer":"1884","forsikringsnummer":"11",
    "omfang":{"beskrivelse":"Verden"},"dekninger":[]}]}])";

} // namespace

class DataManagerTest : public ModelTest {
protected:
    // The file name has to be the one the data manager gives its store; with another name the row
    // counts would try to open a file that does not exist.
    QString storePath() const { return QDir(documents.path()).filePath(QStringLiteral("Solvarkin_Meld_Skade.sqlite")); }

    // Opens a new read-only connection for each count, so it sees what has been committed to the
    // file and not what is still pending in a context. The file and the table have to exist:
    // SQLiteCpp throws otherwise, which fails the test.
    int rows(const QString &table)
    {
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toStdString()).getInt();
    }

    // An ASSERT in here returns from the helper alone, so the calling test runs on after a
    // failure. If several checks fail, the one reported from here comes first and explains the
    // rest.
    void importCustomerAndInsurances()
    {
        auto customer = await([&](auto done) { manager().importCustomer(object(R"({"id":"c1","fornavn":"Kari"})"), done); });
        ASSERT_FALSE(customer.error);
        auto insurances = await([&](auto done) { manager().importInsurances(array(kInsurances), done); });
        ASSERT_FALSE(insurances.error) << insurances.error->description().toStdString();
    }
};

TEST_F(DataManagerTest, SuccessfulImportsCompleteOnceOnTheMainQueueAfterTheStoreHasTheData)
{
    // The count is taken inside the completion. After await it would prove less, since a save that
    // came later than the completion could have finished by then.
    auto customer = await([&](auto done) {
        manager().importCustomer(object(R"({"id":"c1","fornavn":"Kari"})"), [this, done](const auto &error) {
            EXPECT_EQ(rows(QStringLiteral("Customer")), 1); // saved before the completion
            done(error);
        });
    });
    EXPECT_EQ(customer.calls, 1);
    EXPECT_TRUE(customer.onMainQueue);
    EXPECT_FALSE(customer.error);
    EXPECT_TRUE(QFile::exists(storePath()));

    auto insurances = await([&](auto done) { manager().importInsurances(array(kInsurances), done); });
    EXPECT_EQ(insurances.calls, 1);
    EXPECT_TRUE(insurances.onMainQueue);
    EXPECT_FALSE(insurances.error);
    EXPECT_EQ(rows(QStringLiteral("Risc")), 2);
    EXPECT_EQ(rows(QStringLiteral("Coverage")), 1);
    EXPECT_FALSE(mainContext()->hasChanges());

    // The main context sees the imported objects, linked as imported.
    auto loggedIn = Customer::loggedInCustomer();
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->allInsurances().size(), 2u);
    auto riscs = Risc::fetchAll(mainContext());
    ASSERT_EQ(riscs.size(), 2u);
    // With no sort given, the fetch orders risks by product risk number, so 1465 comes ahead of
    // 1884. The indexes 0 and 1 from here on rest on that.
    EXPECT_EQ(riscs[0]->productRiscNumber(), QStringLiteral("1465"));
    EXPECT_EQ(std::dynamic_pointer_cast<CIRisc>(riscs[0])->registrationNumber(), QStringLiteral("EK 12345"));
    EXPECT_EQ(riscs[1]->insurance()->insuranceDescription(), QStringLiteral("Reiseforsikring"));

    // A single risk, by the insurance's category, on the child's own instance of the insurance.
    auto travel = riscs[1]->insurance();
    auto risc = await([&](auto done) {
        manager().importRisc(object(R"({"risikonummer":"2","produktrisikonummer":"1884","omraade":{"beskrivelse":"Europa"},
            "dekninger":[]})"), travel, done);
    });
    EXPECT_FALSE(risc.error);
    EXPECT_TRUE(risc.onMainQueue);
    // Read from the object fetched before the import: number 2 is already stored for this
    // insurance, so the import updates that risk and the row count stays at 2.
    EXPECT_EQ(std::dynamic_pointer_cast<TIRisc>(riscs[1])->area(), QStringLiteral("Europa"));
    EXPECT_EQ(rows(QStringLiteral("Risc")), 2);
}

TEST_F(DataManagerTest, FailedImportsReportOffTheMainQueueAndSaveNothing)
{
    // No customer yet.
    auto noCustomer = await([&](auto done) { manager().importInsurances(array(kInsurances), done); });
    EXPECT_EQ(noCustomer.calls, 1);
    // Unlike a success, a failure completes off the main queue. A caller whose completion touches
    // main-queue state has to switch over itself.
    EXPECT_FALSE(noCustomer.onMainQueue);
    ASSERT_TRUE(noCustomer.error);
    EXPECT_EQ(noCustomer.error->parsingText(), QStringLiteral("Could find stored logged in customer"));

    importCustomerAndInsurances();
    const int riscsBefore = rows(QStringLiteral("Risc"));
    // The second element fails after the first was mapped: nothing of either is kept.
    auto bad = await([&](auto done) {
        manager().importInsurances(array(R"([{"beskrivelse":"Ny","risikoer":[]},{"beskrivelse":"Feil","risikoer":5}])"), done);
    });
    ASSERT_TRUE(bad.error);
    EXPECT_FALSE(bad.onMainQueue);
    // A value of the wrong type is reported like a missing one: 5 is not an array, so the key
    // counts as having no value.
    EXPECT_EQ(bad.error->parsingText(), QStringLiteral("No value for key 'risikoer'"));
    // Had the mapped first element stayed pending here, the next save of the main context would
    // have written half of a failed list.
    EXPECT_FALSE(mainContext()->hasChanges());
    EXPECT_EQ(rows(QStringLiteral("Insurance")), 2);
    EXPECT_EQ(rows(QStringLiteral("Risc")), riscsBefore);

    // A risk for an insurance without risks has no category to choose the import by.
    auto empty = Insurance::create(mainContext());
    empty->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Tom"));
    // Saved first, so that the import works on a stored insurance and what it lacks is a risk,
    // nothing else.
    ASSERT_TRUE(mainContext()->save());
    auto invalid = await([&](auto done) {
        manager().importRisc(object(R"({"risikonummer":"9","produktrisikonummer":"1465","dekninger":[]})"), empty, done);
    });
    ASSERT_TRUE(invalid.error);
    // The JSON itself is complete and fits a car risk, so the error is about the request and not
    // about parsing.
    EXPECT_EQ(invalid.error->kind(), RequestError::Kind::InvalidRequest);
    EXPECT_EQ(rows(QStringLiteral("Risc")), riscsBefore);
}

TEST_F(DataManagerTest, AnInsuranceListImportRemovesTheRisksTheListNoLongerHolds)
{
    importCustomerAndInsurances();
    ASSERT_EQ(rows(QStringLiteral("Risc")), 2);
    ASSERT_EQ(rows(QStringLiteral("Coverage")), 1);
    // The back end has dropped the car risk: it goes with its coverage in the import's save, and
    // its insurance stays.
    auto outcome = await([&](auto done) {
        // The list leaves out the car insurance altogether, so the sweep has to reach the risks of
        // insurances that the list does not mention, not just those of the ones it updates.
        manager().importInsurances(array(R"([{"beskrivelse":"Reiseforsikring","risikoer":[{"risikonummer":"2",
            "produktrisikonummer":"1884","forsikringsnummer":"11","dekninger":[]}]}])"), done);
    });
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(rows(QStringLiteral("Risc")), 1);
    EXPECT_EQ(rows(QStringLiteral("Coverage")), 0);
    EXPECT_EQ(rows(QStringLiteral("Insurance")), 2);
    const auto riscs = Risc::fetchAll(mainContext());
    ASSERT_EQ(riscs.size(), 1u);
    EXPECT_EQ(riscs.front()->riscNumber(), QStringLiteral("2"));
    // The 10 is the risk's own forsikringsnummer from the first import, not a row number.
    EXPECT_TRUE(takeLog().contains(QStringLiteral("DEBUG: Removing risk 1 of insurance 10: no longer in the insurance list")));
}

TEST_F(DataManagerTest, AFailedSaveIsReportedAsAFailure)
{
    importCustomerAndInsurances();
    {
        // The inner block closes this connection before the import starts, so it does not hold the
        // file while the data manager writes.
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
        // The trigger makes SQLite abort each insert into Claim. The JSON below maps without
        // trouble, so the import gets as far as the save of the main context and fails there.
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"Claim\" BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    auto claims = await([&](auto done) {
        manager().importClaims(array(R"([{"forsikringsnr":"10","lopenr":"1","risikonr":"1"}])"), done);
    });
    EXPECT_EQ(claims.calls, 1);
    ASSERT_TRUE(claims.error);
    EXPECT_EQ(claims.error->kind(), RequestError::Kind::Serialization);
    EXPECT_TRUE(claims.error->description().contains(QStringLiteral("Failure to save main context: ")));
    // The failure reaches the completion and the log, and the log has it once even though two
    // contexts take part in the import.
    EXPECT_TRUE(takeLog().filter(QStringLiteral("ERROR: Failure to save main context: ")).size() == 1);
    EXPECT_EQ(rows(QStringLiteral("Claim")), 0);
}

TEST_F(DataManagerTest, ClaimsImportMirrorsTheLatestList)
{
    importCustomerAndInsurances();
    // Runs one import and returns the numbers of the claims stored after it, in ascending order,
    // so the expected lists do not depend on the order of the JSON.
    auto importClaims = [&](const char *json) {
        auto outcome = await([&](auto done) { manager().importClaims(array(json), done); });
        EXPECT_FALSE(outcome.error);
        EXPECT_TRUE(outcome.onMainQueue);
        // Drops the objects the main context holds, so that the fetch below reads the claims back
        // from the store.
        mainContext()->reset();
        QStringList numbers;
        for (const auto &claim : Claim::fetchAll(mainContext(), {}, SortDescriptor{QStringLiteral("claimNumber"), true}))
            numbers << claim->claimNumber();
        return numbers;
    };
    // A claim number is forsikringsnr and lopenr joined by a comma: 10 and 1 give 10,1. The second
    // and third elements both give 10,2 and end up as one claim.
    EXPECT_EQ(importClaims(R"([{"forsikringsnr":"10","lopenr":"1","risikonr":"1","active":true},
                               {"forsikringsnr":"10","lopenr":"2","risikonr":"1"},{"forsikringsnr":"10","lopenr":"2","risikonr":"1"}])"),
              QStringList({"10,1", "10,2"}));
    // Compared with the list before, 10,1 is missing and goes, 10,2 is matched and stays, and 11,1
    // is new.
    EXPECT_EQ(importClaims(R"([{"forsikringsnr":"11","lopenr":"1","risikonr":"2"},{"forsikringsnr":"10","lopenr":"2","risikonr":"1"}])"),
              QStringList({"10,2", "11,1"}));
    // An empty list is a valid result and not a failure: it removes the claims that are left.
    EXPECT_TRUE(importClaims("[]").isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Claim")), 0);
}

TEST_F(DataManagerTest, ResetWhileDataExistsLeavesAnEmptyDatabase)
{
    importCustomerAndInsurances();
    // Holding the old context keeps its address in use, so the comparison further down cannot meet
    // a new context allocated at the same place.
    auto oldMain = mainContext();
    // Discards the import's lines, so that the first line read below is the reset's own.
    takeLog();
    manager().resetDatabase();
    const QStringList lines = takeLog();
    EXPECT_EQ(lines.first(), QStringLiteral("WARN: Resetting ClaimKit database!"));
    EXPECT_EQ(lines.at(1), QStringLiteral("WARN: Removing database files!"));
    // Has to be checked before the next use of the main context, which creates the file again.
    EXPECT_FALSE(QFile::exists(storePath()));

    EXPECT_NE(mainContext(), oldMain);
    EXPECT_FALSE(Customer::loggedInCustomer());
    EXPECT_TRUE(Risc::fetchAll(mainContext()).empty());
    // The fetches above have opened a new, empty store, which is why the file is back.
    EXPECT_TRUE(QFile::exists(storePath()));

    // A reset with no files logs one error per missing file and still works.
    manager().resetDatabase();
    manager().resetDatabase();
    // Two resets are counted here. The first finds the store file that the fetches made and misses
    // 2 of the 3 files; the second follows with no use of the store in between and misses all 3.
    EXPECT_EQ(takeLog().filter(QStringLiteral("ERROR: Could not delete file at filepath: file://")).size(), 3 + 2);

    // The new store takes imports again.
    importCustomerAndInsurances();
    EXPECT_EQ(rows(QStringLiteral("Risc")), 2);
}

// The store is reset (the host's sign-out) after an import's child context has saved into the main
// context and before the main context's save: the import keeps nothing, and the reset store stays
// gone until its next use, which finds it empty.
TEST_F(DataManagerTest, AnImportWhoseStoreIsResetBetweenItsTwoSavesKeepsNothing)
{
    importCustomerAndInsurances();
    const ContextPtr oldMain = mainContext();
    // The child's save tells the main context's observers on the main queue, ahead of the main
    // context's save that the import queues after it: the reset comes there.
    bool reset = false;
    const int observer = oldMain->addObjectsDidChangeObserver([&](const platform::ObjectsDidChange &) {
        // The exchange returns the old value, so the first change alone triggers the reset; any
        // further notification leaves the database as it is.
        if (!std::exchange(reset, true))
            manager().resetDatabase();
    });
    const auto outcome = await([&](auto done) {
        manager().importClaims(array(R"([{"forsikringsnr":"10","lopenr":"1","risikonr":"1"}])"), done);
    });
    // The observer refers to local variables of this test, so it is removed before they go out of
    // scope. The context it sits on is still alive because oldMain holds it.
    oldMain->removeObjectsDidChangeObserver(observer);
    // Without this check the test could pass with the reset not having run at all.
    ASSERT_TRUE(reset) << "the child's save brought nothing into the main context";
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.error == RequestError::sessionEnded()) << "the import did not end as one whose store went";
    // This comes ahead of the mainContext() calls below, since those open the store and would
    // create the file themselves.
    EXPECT_FALSE(QFile::exists(storePath())) << "the import's save opened the reset store again";

    EXPECT_NE(mainContext(), oldMain);
    EXPECT_TRUE(Claim::fetchAll(mainContext()).empty());
    EXPECT_FALSE(Customer::loggedInCustomer());
}

TEST_F(DataManagerTest, AStoreOfAnOlderModelKeepsItsData)
{
    {
        // The tables as an older release wrote them: no claims, no travel risks, fewer columns.
        QDir().mkpath(documents.path());
        // The file is written before the test first uses the main context, so the data manager
        // finds a store to open instead of creating one. The block closes this connection before
        // that happens.
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec(R"(CREATE TABLE "Customer" (_pk INTEGER PRIMARY KEY, _entity TEXT NOT NULL, _version INTEGER NOT NULL DEFAULT 1,
                    "id" TEXT, "firstName" TEXT))");
        db.exec(R"(INSERT INTO "Customer" VALUES (1, 'Customer', 1, 'c1', 'Kari'))");
        db.exec(R"(CREATE TABLE "Insurance" (_pk INTEGER PRIMARY KEY, _entity TEXT NOT NULL, _version INTEGER NOT NULL DEFAULT 1,
                    "insuranceDescription" TEXT, "customer" INTEGER))");
        db.exec(R"(INSERT INTO "Insurance" VALUES (1, 'Insurance', 1, 'Bilforsikring', 1))");
        // Risks of both kinds share one table: _entity names the kind, and a column that belongs
        // to one kind carries its name in front, as in CIRisc_registrationNumber. The insurance
        // column holds the _pk of the row in Insurance.
        db.exec(R"(CREATE TABLE "Risc" (_pk INTEGER PRIMARY KEY, _entity TEXT NOT NULL, _version INTEGER NOT NULL DEFAULT 1,
                    "riscNumber" TEXT, "productRiscNumber" TEXT, "insurance" INTEGER, "CIRisc_registrationNumber" TEXT))");
        db.exec(R"(INSERT INTO "Risc" VALUES (1, 'CIRisc', 1, '1', '1465', 1, 'EK 12345'))");
    }
    // This first use opens the store and brings its tables up to the current model. Had the rows
    // been lost on the way, there would be no customer here.
    auto customer = Customer::loggedInCustomer();
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->firstName(), QStringLiteral("Kari"));
    ASSERT_EQ(customer->allInsurances().size(), 1u);
    auto riscs = customer->allInsurances().front()->allRiscs();
    ASSERT_EQ(riscs.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<CIRisc>(riscs.front())->registrationNumber(), QStringLiteral("EK 12345"));
    EXPECT_FALSE(riscs.front()->vehicleGroup()); // an added attribute takes its default

    // The current model's imports work on it.
    auto outcome = await([&](auto done) { manager().importInsurances(array(kInsurances), done); });
    EXPECT_FALSE(outcome.error);
    // It is 2 and not 3: car risk 1 of the list is the one already stored, and the travel risk is
    // new.
    EXPECT_EQ(rows(QStringLiteral("Risc")), 2);
    auto claims = await([&](auto done) { manager().importClaims(array(R"([{"forsikringsnr":"10","lopenr":"1","risikonr":"1"}])"), done); });
    EXPECT_FALSE(claims.error);
    // The old file had no Claim table, so this also shows that the missing table was added.
    EXPECT_EQ(rows(QStringLiteral("Claim")), 1);
}
