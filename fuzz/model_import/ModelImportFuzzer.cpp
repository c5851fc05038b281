// Feeds arbitrary bytes, read as JSON, to each import of the data model and checks that nothing
// crashes and that the store stays sound. The first byte picks the import.
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ValueRecords.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using ck::DataManager;

// The store's folder, removed when the fuzzer exits: libFuzzer ends with exit(), which runs the
// destructors of statics. The data manager is never destroyed; its open store does not keep the
// folder's files from being removed.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Turns an import that reports through a completion into a blocking call, so checkStore never
// looks at a half-finished one. The completion must come on failure too, or the loop never ends,
// and not after await has returned, because it writes to a local variable.
void await(const std::function<void(DataManager::ErrorCompletion)> &start)
{
    bool done = false;
    // The error is dropped: refusing bad input is a valid outcome, and only the store's state is
    // judged.
    start([&done](const auto &) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An insurance of each kind to import single risks into.
std::shared_ptr<ck::Insurance> insuranceNamed(const QString &description)
{
    return ck::Insurance::fetchSingle(DataManager::sharedManager().managedObjectContext(),
                                      ck::predicate(ck::Insurance::Attributes::InsuranceDescription, description));
}

// Starts over with one customer and two insurances, whose descriptions are the ones cases 2 and 3
// look up.
void seed()
{
    DataManager::sharedManager().resetDatabase();
    await([](auto done) { DataManager::sharedManager().importCustomer(QJsonObject{{"id", "k1"}}, done); });
    const QJsonArray insurances = QJsonDocument::fromJson(R"([
        {"beskrivelse":"Bil","risikoer":[{"risikonummer":"1","produktrisikonummer":"1465","dekninger":[]}]},
        {"beskrivelse":"Reise","risikoer":[{"risikonummer":"2","produktrisikonummer":"1884","dekninger":[]}]}])").array();
    await([&](auto done) { DataManager::sharedManager().importInsurances(insurances, done); });
}

void checkStore()
{
    // This must be the folder that LLVMFuzzerInitialize gave the manager. Opened read-only, the
    // file is not created if absent; the constructor throws instead.
    const QString path = QDir(folder().path()).filePath(ck::DataManagerConfiguration::sqliteName());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    const std::string integrity = db.execAndGet("PRAGMA integrity_check").getString();
    // Each subquery counts rows whose reference is set but matches no row; a null reference is
    // allowed. Two risks pointing to a removed insurance give 0 + 2 + 0 = 2, which aborts.
    const int dangling = db.execAndGet(R"(SELECT
        (SELECT count(*) FROM "Coverage" c WHERE c."risc" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "Risc" r WHERE r._pk = c."risc")) +
        (SELECT count(*) FROM "Risc" r WHERE r."insurance" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "Insurance" i WHERE i._pk = r."insurance")) +
        (SELECT count(*) FROM "Insurance" i WHERE i."customer" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "Customer" c WHERE c._pk = i."customer")))")
                             .getInt();
    if (integrity != "ok" || dangling != 0) {
        std::fprintf(stderr, "store damaged: integrity %s, dangling references %d\n", integrity.c_str(), dangling);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    // The folder has to be set before seed, which already writes to the store.
    DataManager::sharedManager().setApplicationDocumentsDirectory(folder().path());
    seed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int runs = 0;
    // Imports pile up between reseeds, so what an input does can depend on the inputs before it.
    if (++runs % 500 == 0)
        seed(); // keep the store small
    if (size == 0)
        return 0;
    // Bytes that are no JSON give an empty object and an empty array, and a document of one kind
    // leaves the other empty, so each import also meets empty input. A first byte of '1' (49)
    // gives 49 % 6 = 1, the insurances.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
    const QJsonObject object = document.object();
    const QJsonArray array = document.array();
    auto &manager = DataManager::sharedManager();
    switch (data[0] % 6) {
    case 0:
        await([&](auto done) { manager.importCustomer(object, done); });
        break;
    case 1:
        await([&](auto done) { manager.importInsurances(array, done); });
        break;
    case 2:
        await([&](auto done) { manager.importRisc(object, insuranceNamed(QStringLiteral("Bil")), done); });
        break;
    case 3:
        await([&](auto done) { manager.importRisc(object, insuranceNamed(QStringLiteral("Reise")), done); });
        break;
    case 4:
        await([&](auto done) { manager.importClaims(array, done); });
        break;
    case 5:
        // These readers are called without the data manager, so there is nothing to await. An
        // element that is no object is read as an empty one.
        for (const QJsonValue &element : array) {
            ck::ClaimPayout::fromJSON(element.toObject());
            if (const auto type = ck::ProviderType::fromJSON(element.toObject()))
                type->displayName(true);
        }
        break;
    }
    checkStore();
    return 0;
}
