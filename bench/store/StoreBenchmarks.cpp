// The data model's two measured paths: importing a large insurance list with its claims into an
// empty store (against the same rows written with raw prepared statements in one transaction),
// and fetching 10,000 risks sorted by product risk number on the main context.
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Risc.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/Summary.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace {

using ck::DataManager;

// Each timed iteration's wall time in milliseconds, for the summary.
std::map<std::string, std::vector<double>> timings;

// The steady clock is not moved by changes to the system time, and the double-based duration keeps
// fractions of a millisecond, which the 8.3 ms goal needs.
double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its values by copy, as sorting would otherwise reorder the caller's timings. An even count
// gives the upper of the two middle values: 4 values give index 2, 15 give index 7. No values give
// 0, which main reads as "this benchmark did not run".
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Only the name and the ranking depend on `n`; the ranking is a JSON number while the premium is
// text, and the raw insert reads each accordingly. The two scope entries make the raw path join a
// list of more than one element.
QJsonObject coverage(int n)
{
    return QJsonObject{{"produktdekningnavn", QStringLiteral("Dekning %1").arg(n)},
                       {"forsikringsumkode", "FS1"},
                       {"forsikringsumbeskrivelse", "Markedsverdi"},
                       {"egenandelkode", "EA1"},
                       {"egenandelbeskrivelse", "Egenandel 4 000 kr"},
                       {"aarspremie", "1200"},
                       {"rangering", n},
                       {"utvidedeBeskrivelser", QJsonArray{QJsonObject{{"beskrivelse", "Kollisjon"}}}},
                       {"omfangsliste", QJsonArray{QJsonObject{{"beskrivelse", "Brann"}}, QJsonObject{{"beskrivelse", "Tyveri"}}}}};
}

// `insurance` and `n` together form the risk number, so risc(7, 1, true) is "7-1", the form in
// which the claims in replies() name their risk. The two dates are doubles because JSON numbers
// are; whole numbers of this size are held exactly, so the raw path's cast to int64_t loses
// nothing.
QJsonObject risc(int insurance, int n, bool car)
{
    QJsonObject json{{"risikonummer", QStringLiteral("%1-%2").arg(insurance).arg(n)},
                     {"grunnrisikonummer", "1"},
                     {"endretdato", 1768348800000.0},
                     {"gjeldertildato", 1806451200000.0},
                     {"risikoproduktnavn", car ? "Bil Topp" : "Reise Verden"},
                     {"produktrisikonummer", car ? "1465" : "1884"},
                     {"produktgruppe", QJsonObject{{"kode", "BIL"}, {"beskrivelse", "Bilforsikring"}}},
                     {"partref", "P-1"},
                     {"utvidetBeskrivelse", "Beskrivelse"},
                     {"aarspremie", "9840"},
                     {"forsikringsnummer", QString::number(insurance)},
                     {"kjoretoygruppe", true},
                     {"dekninger", QJsonArray{coverage(1), coverage(2), coverage(3)}}};
    // Only a car gets "kjennemerke", and BM_RawInsertOfTheSameRows tells the two kinds of risk
    // apart by that field's presence. Adding it to the travel risk would turn every raw row into a
    // car.
    if (car) {
        json.insert("kjennemerke", QStringLiteral("EL %1").arg(insurance));
        json.insert("fabrikat", "Tesla");
        json.insert("modell", "Model Y");
    } else {
        json.insert("omfang", QJsonObject{{"beskrivelse", "Verden"}});
    }
    return json;
}

// One insurance list and one claims list, as the back end would send them.
struct Replies {
    QByteArray insurances;
    QByteArray claims;
};

// Builds the JSON once for each count and keeps it, so that repetitions share the same bytes. The
// reference stays valid when another count is added, because a std::map does not move its
// elements. A count of 1,000 gives 2,000 risks, 6,000 coverages and 2,000 claims.
const Replies &replies(int insuranceCount)
{
    static std::map<int, Replies> cache;
    auto &replies = cache[insuranceCount];
    // A new map entry starts with empty bytes, which marks it as not built yet. Even a list of no
    // insurances is written as "[]", so a built entry is not mistaken for a new one.
    if (replies.insurances.isEmpty()) {
        QJsonArray insurances, claims;
        for (int i = 0; i < insuranceCount; ++i) {
            insurances.append(QJsonObject{{"beskrivelse", QStringLiteral("Forsikring %1").arg(i)},
                                          {"risikoer", QJsonArray{risc(i, 1, true), risc(i, 2, false)}}});
            // Both claims belong to the insurance's car, risk number 1: the first is active and
            // the second completed, so both flags occur with both values.
            for (int c = 1; c <= 2; ++c)
                claims.append(QJsonObject{{"forsikringsnr", QString::number(i)}, {"lopenr", QString::number(c)},
                                          {"risikonr", QStringLiteral("%1-1").arg(i)}, {"meldtdato", 1790985600000.0},
                                          {"active", c == 1}, {"avsluttet", c == 2}, {"skadebeskrivelse", "Bulk"}});
        }
        replies.insurances = QJsonDocument(insurances).toJson(QJsonDocument::Compact);
        replies.claims = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    }
    return replies;
}

// Turns a call that reports through a completion into one that blocks, by running a local event
// loop until the completion quits it. The completion has to arrive once the loop is running, as
// quitting a loop that has not started has no effect. The error it carries is ignored, and `loop`
// is captured by reference, which holds because this function does not return before the quit.
void await(const std::function<void(DataManager::ErrorCompletion)> &start)
{
    QEventLoop loop;
    start([&](const auto &) { loop.quit(); });
    loop.exec();
}

// An empty database with the signed-in customer in it.
void freshStore(const QString &folder)
{
    // Each iteration passes the same folder again, so the reset comes first; without it the rows
    // of the iteration before would still be there.
    DataManager::sharedManager().resetDatabase();
    DataManager::sharedManager().setApplicationDocumentsDirectory(folder);
    await([](auto done) { DataManager::sharedManager().importCustomer(QJsonObject{{"id", "k1"}}, done); });
}

// Times the import from bytes to completion: parsing both replies, then the insurances, then the
// claims. Emptying the store and importing the customer happen while the timer is paused.
void BM_ImportInsuranceList(benchmark::State &state)
{
    QTemporaryDir folder;
    const Replies &json = replies(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        freshStore(folder.path());
        state.ResumeTiming();
        // A second clock beside the library's own: main needs the single iteration times for its
        // medians, and the library hands out none of them to it.
        const auto start = std::chrono::steady_clock::now();
        const QJsonArray insurances = QJsonDocument::fromJson(json.insurances).array();
        const QJsonArray claims = QJsonDocument::fromJson(json.claims).array();
        // Each await returns only when its import has completed, so the claims start after the
        // insurances are in and the two times add up rather than overlap.
        await([&](auto done) { DataManager::sharedManager().importInsurances(insurances, done); });
        await([&](auto done) { DataManager::sharedManager().importClaims(claims, done); });
        timings["import"].push_back(since(start));
    }
    // Runs while the folder still exists; `folder` deletes the directory when the function
    // returns.
    DataManager::sharedManager().resetDatabase();
}

// The same rows, written with prepared statements in one transaction, from the same replies.
void BM_RawInsertOfTheSameRows(benchmark::State &state)
{
    QTemporaryDir folder;
    const Replies &json = replies(int(state.range(0)));
    // Must be the name the store gives its own database file. The file is opened below without the
    // create flag, so a different name throws instead of measuring inserts into a new, empty file.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Solvarkin_Meld_Skade.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        freshStore(folder.path()); // the same tables, made by the store
        // The store has made the tables by now; it is closed before the second connection opens,
        // so that the two do not work on the file at once.
        DataManager::sharedManager().persistentStoreCoordinator()->close();
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA synchronous = NORMAL"); // as the store sets it
        state.ResumeTiming();
        // Parsing counts here as it does in the import, which keeps the ratio to the cost of
        // storing. Preparing the four statements falls within the time too.
        const auto start = std::chrono::steady_clock::now();

        const QJsonArray insurances = QJsonDocument::fromJson(json.insurances).array();
        const QJsonArray claims = QJsonDocument::fromJson(json.claims).array();
        // One commit covers all the rows, 11,000 for 1,000 insurances; without it SQLite would
        // commit each insert by itself. Should anything throw before commit(), the destructor
        // rolls the rows back.
        SQLite::Transaction transaction(db);
        // The fixed 1 links each insurance to the customer that freshStore has just imported.
        SQLite::Statement insertInsurance(db, R"(INSERT INTO "Insurance" (_pk, _entity, "insuranceDescription", "customer") VALUES (?, 'Insurance', ?, 1))");
        // One table holds both kinds of risk, so `_entity` is a parameter here while the other
        // three statements have it as a literal. Parameters are bound by position: a column added
        // or moved in this list needs the same change in the bind call below.
        SQLite::Statement insertRisc(db, R"(INSERT INTO "Risc" (_pk, _entity, "riscNumber", "baseRiscNumber", "lastChangedDate",
            "effectiveUntillDate", "riscProductName", "productRiscNumber", "productGroupCode", "productGroupDescription",
            "partyReference", "extendedDescription", "annualPremium", "insuranceNumber", "vehicleGroup", "insurance",
            "CIRisc_registrationNumber", "CIRisc_make", "CIRisc_model", "TIRisc_scope")
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        SQLite::Statement insertCoverage(db, R"(INSERT INTO "Coverage" (_pk, _entity, "productCoverageName", "insuranceSumCode",
            "insuranceSumDescription", "deductableCode", "deductableDescription", "annualPremium", "ranking",
            "extendedDescriptionsString", "scopeListString", "risc") VALUES (?, 'Coverage', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        SQLite::Statement insertClaim(db, R"(INSERT INTO "Claim" (_pk, _entity, "insuranceNumber", "claimRunningNumber",
            "riscNumber", "reportedDate", "isActive", "isCompleted", "claimDescription", "claimNumber")
            VALUES (?, 'Claim', ?, ?, ?, ?, ?, ?, ?, ?))");
        auto text = [](const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString().toStdString(); };
        // Keys are counted here from 1, which needs tables without rows of their own. While
        // children are written, `insurancePk` and `riscPk` still hold the key of the parent
        // inserted last, so each parent must be inserted before its children.
        int64_t insurancePk = 0, riscPk = 0, coveragePk = 0, claimPk = 0;
        for (const QJsonValue &insuranceValue : insurances) {
            const QJsonObject insurance = insuranceValue.toObject();
            SQLite::bind(insertInsurance,
                         ++insurancePk,
                         text(insurance, "beskrivelse"));
            insertInsurance.exec();
            // SQLite refuses new values for a statement that has been stepped and not reset, so
            // every exec() in these loops is followed by a reset().
            insertInsurance.reset();
            for (const QJsonValue &riscValue : insurance.value("risikoer").toArray()) {
                const QJsonObject risc = riscValue.toObject();
                const bool car = risc.contains("kjennemerke");
                const QJsonObject group = risc.value("produktgruppe").toObject();
                // The order follows the column list of insertRisc: the key, the entity, the common
                // fields, the insurance's key as sixteenth value, then the three car columns and
                // the travel scope.
                SQLite::bind(insertRisc,
                             ++riscPk,
                             car ? "CIRisc" : "TIRisc",
                             text(risc, "risikonummer"),
                             text(risc, "grunnrisikonummer"),
                             int64_t(risc.value("endretdato").toDouble()),
                             int64_t(risc.value("gjeldertildato").toDouble()),
                             text(risc, "risikoproduktnavn"),
                             text(risc, "produktrisikonummer"),
                             text(group, "kode"),
                             text(group, "beskrivelse"),
                             text(risc, "partref"),
                             text(risc, "utvidetBeskrivelse"),
                             text(risc, "aarspremie"),
                             text(risc, "forsikringsnummer"),
                             risc.value("kjoretoygruppe").toBool() ? 1 : 0,
                             insurancePk,
                             text(risc, "kjennemerke"),
                             text(risc, "fabrikat"),
                             text(risc, "modell"),
                             text(risc.value("omfang").toObject(), "beskrivelse"));
                insertRisc.exec();
                insertRisc.reset();
                for (const QJsonValue &coverageValue : risc.value("dekninger").toArray()) {
                    const QJsonObject coverage = coverageValue.toObject();
                    // Commas are removed from each description because the comma marks its end in
                    // the joined text. "Brann" and "Tyveri" become "Brann,Tyveri," with the comma
                    // kept after the last one; an empty list gives an empty string.
                    auto joined = [](const QJsonArray &list) {
                        std::string out;
                        for (const QJsonValue &element : list)
                            out += element.toObject().value("beskrivelse").toString().remove(',').toStdString() + ",";
                        return out;
                    };
                    SQLite::bind(insertCoverage,
                                 ++coveragePk,
                                 text(coverage, "produktdekningnavn"),
                                 text(coverage, "forsikringsumkode"),
                                 text(coverage, "forsikringsumbeskrivelse"),
                                 text(coverage, "egenandelkode"),
                                 text(coverage, "egenandelbeskrivelse"),
                                 text(coverage, "aarspremie"),
                                 int64_t(coverage.value("rangering").toDouble()),
                                 joined(coverage.value("utvidedeBeskrivelser").toArray()),
                                 joined(coverage.value("omfangsliste").toArray()),
                                 riscPk);
                    insertCoverage.exec();
                    insertCoverage.reset();
                }
            }
        }
        for (const QJsonValue &claimValue : claims) {
            const QJsonObject claim = claimValue.toObject();
            // The last value joins insurance number and running number into the claim number:
            // insurance 7, claim 1 gives "7,1".
            SQLite::bind(insertClaim,
                         ++claimPk,
                         text(claim, "forsikringsnr"),
                         text(claim, "lopenr"),
                         text(claim, "risikonr"),
                         int64_t(claim.value("meldtdato").toDouble()),
                         claim.value("active").toBool() ? 1 : 0,
                         claim.value("avsluttet").toBool() ? 1 : 0,
                         text(claim, "skadebeskrivelse"),
                         text(claim, "forsikringsnr") + "," + text(claim, "lopenr"));
            insertClaim.exec();
            insertClaim.reset();
        }
        transaction.commit();
        // Taken right after the commit, so the summary's figure leaves out closing the connection,
        // which happens at the end of the loop body.
        timings["raw"].push_back(since(start));
    }
    DataManager::sharedManager().resetDatabase();
}

// 10,000 stored risks (5,000 insurances of one car and one travel risk each).
void BM_FetchAllRisks(benchmark::State &state)
{
    QTemporaryDir folder;
    freshStore(folder.path());
    const Replies &json = replies(5000);
    const QJsonArray insurances = QJsonDocument::fromJson(json.insurances).array();
    await([&](auto done) { DataManager::sharedManager().importInsurances(insurances, done); });
    const bool cold = state.range(0) == 1;
    auto context = DataManager::sharedManager().managedObjectContext();
    size_t count = 0;
    bool first = true;
    for (auto _ : state) {
        if (cold) { // every object loaded anew
            state.PauseTiming();
            // The timer is paused because dropping the objects is preparation; only loading them
            // again is to be measured.
            context->reset();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        const auto riscs = ck::Risc::fetchAll(context);
        count = riscs.size();
        // Keeps the compiler from dropping a fetch whose result is otherwise used only for its
        // size.
        benchmark::DoNotOptimize(riscs.data());
        const double took = since(start);
        // The first fetch of the warm case is counted here too and is recorded once more below. As
        // each repetition runs the function afresh, "fetch first" gets one value a repetition,
        // five in all, against fifty for "fetch".
        timings[cold ? "fetch cold" : "fetch"].push_back(took);
        if (!cold && first) // the first fetch after the import's save finds no keys kept from before
            timings["fetch first"].push_back(took);
        first = false;
    }
    state.counters["risks"] = double(count);
    state.SetLabel(cold ? "objects loaded anew" : "objects already registered");
    DataManager::sharedManager().resetDatabase();
}

} // namespace

// The iteration count is fixed because every iteration rebuilds a store, which the library would
// otherwise repeat until its minimum time was reached. Three iterations in five repetitions give
// the 15 values behind each median.
BENCHMARK(BM_ImportInsuranceList)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawInsertOfTheSameRows)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FetchAllRisks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// The application object comes first, as the event loops in await() need it. The summary lines
// follow the run, since the benchmarks fill `timings` as they go.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();
    svkbench::summaryBuild("bench_store");
    const double import = median(timings["import"]), raw = median(timings["raw"]);
    // A filter on the command line can leave either benchmark out; its median is then 0, and the
    // check avoids both a division by zero and a meaningless line. Medians of 150 and 100 ms would
    // print 1.50x and meet the goal.
    if (import > 0 && raw > 0)
        svkbench::summary("import of 1,000 insurances / raw inserts of the same rows",
                          svkbench::format("%.0f / %.0f ms = %.2fx (medians)", import, raw, import / raw), "<= 2x", import / raw <= 2);
    if (!timings["fetch"].empty())
        svkbench::summary("fetch of 10k registered risks", svkbench::format("median %.1f ms", median(timings["fetch"])), "<= 8.3 ms",
                          median(timings["fetch"]) <= 8.3);
    // Given no goal, so the line's verdict is "-": the figure is shown for information.
    if (!timings["fetch first"].empty())
        svkbench::summary("the same, the first fetch after the import's save",
                          svkbench::format("median %.1f ms", median(timings["fetch first"])));
    // A missed goal shows only in the summary; the exit code tells whether a benchmark erred.
    return ran ? 0 : 1;
}
