// The claims store at the app's launch: one that an ended session left on disk (the process ended
// before its sign-out's reset, or the token went meanwhile) is emptied by a signed-out launch,
// through the app's own launch steps and screens, before any screen reads it; a keychain that cannot
// answer at the launch empties nothing.
#include "HeldKeychain.h"
#include "SessionTestSupport.h"

#include <LateTrafficCheck.h>

#include <app/cache/UrlProtocol.h>
#include <app/cards/CardConfigurationFileHandler.h>
#include <app/deck/DeckLaunchPresenter.h>
#include <app/launch/AppDelegate.h>
#include <app/launch/LocationPermission.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/shell/Constants.h>

#include <ClaimKit/model/Customer.h>
#include <ClaimKit/model/DataManager.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/keychain/KeychainThread.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace svk;

namespace claimsstoreatlaunchtest {

const QStringList storeFiles{QStringLiteral("Solvarkin_Meld_Skade.sqlite"), QStringLiteral("Solvarkin_Meld_Skade.sqlite-wal"),
                             QStringLiteral("Solvarkin_Meld_Skade.sqlite-shm")};

// Leaves in `documents` the claims store of a customer, closed as a process that ended leaves it,
// with no store of this process open.
void leaveTheFirstCustomersStore(const QString &documents)
{
    ck::DataManager &manager = ck::DataManager::sharedManager();
    QTemporaryDir earlier;
    manager.setApplicationDocumentsDirectory(earlier.path());
    bool imported = false;
    manager.importCustomer(QJsonObject{{"id", "19028512345"}, {"fornavn", "Ingrid"}, {"etternavn", "Solberg"}},
                           [&](const std::optional<ck::RequestError> &error) {
                               EXPECT_FALSE(error);
                               imported = true;
                           });
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported; }, 10000));
    manager.persistentStoreCoordinator()->close();
    for (const QString &name : storeFiles) {
        if (QFile::exists(QDir(earlier.path()).filePath(name))) {
            ASSERT_TRUE(QFile::copy(QDir(earlier.path()).filePath(name), QDir(documents).filePath(name)));
        }
    }
    manager.resetDatabase();
    manager.setApplicationDocumentsDirectory(documents);
}

TEST(ClaimsStoreAtLaunch, ASignedOutLaunchEmptiesTheStoreAnEndedSessionLeft)
{
    sessiontest::Backend::shared().startClean();
    KeychainManager::sharedManager().clear();
    QTemporaryDir documents;
    const QString store = QDir(documents.path()).filePath(storeFiles.first());
    leaveTheFirstCustomersStore(documents.path());
    ASSERT_TRUE(QFile::exists(store));

    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
    defaults.setBool(false, QString::fromLatin1(LocationPermission::ALLOWED_KEY)); // asked before: no question now
    {
        AppDelegate delegate(defaults);
        const auto presenter = std::make_shared<DeckLaunchPresenter>(); // the window's, kept by the app
        delegate.setPresenter(presenter);
        ASSERT_TRUE(delegate.didFinishLaunching());
        EXPECT_FALSE(QFile::exists(store)) << "the ended session's store is left on disk";
        EXPECT_FALSE(ck::Customer::loggedInCustomer()) << "the first customer is still in the store";
    }
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
    ck::DataManager::sharedManager().resetDatabase();
}

const char kLaunchCase[] = "SVK_CLAIMS_STORE_LAUNCH_CASE";

// Runs this program's `test` again in a process of its own (one that has read no token yet, as a
// start has not), with `launchCase`, on the same session bus and keyring; true when it passed.
bool passesInAProcessOfItsOwn(const QString &test, const QString &launchCase)
{
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLaunchCase), launchCase);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    const bool ended = program.waitForFinished(200000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    return ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// A customer signed in all along (his token in the keychain, his claims store and deck file on
// disk) starts the app while the keyring cannot answer (its unlock prompt not answered in time):
// the launch cannot say he is signed out, and both stay. With the token known absent both go.
TEST(ClaimsStoreAtLaunch, OnlyATokenKnownAbsentEmptiesTheCustomersStores)
{
    const QString test = QStringLiteral("ClaimsStoreAtLaunch.OnlyATokenKnownAbsentEmptiesTheCustomersStores");
    const QString launchCase = qEnvironmentVariable(kLaunchCase);
    if (launchCase.isEmpty()) {
        for (const char *each : {"held", "absent"})
            EXPECT_TRUE(passesInAProcessOfItsOwn(test, QString::fromLatin1(each))) << each;
        return;
    }
    const bool held = launchCase == QLatin1String("held");
    sessiontest::Backend::shared().startClean();
    if (held)
        ASSERT_EQ(KeychainManager::sharedManager().setText(QStringLiteral("ikke-svart-token"), QStringLiteral("token")),
                  platform::SecretStore::Outcome::Done);
    else
        KeychainManager::sharedManager().clear();
    QTemporaryDir documents;
    const QString store = QDir(documents.path()).filePath(storeFiles.first());
    leaveTheFirstCustomersStore(documents.path());
    ASSERT_TRUE(QFile::exists(store));
    CardConfigurationFileHandler deckFiles;
    const QString deckFile = QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK);
    ASSERT_FALSE(deckFiles.createOrUpdateFile(deckFile, "<kortstokk/>"));

    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
    defaults.setBool(false, QString::fromLatin1(LocationPermission::ALLOWED_KEY));
    StoredPreferences(defaults).setHasLaunchedPreviously();
    StoredPreferences(defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    {
        std::optional<sessiontest::HeldKeychain> keychain;
        if (held) {
            keychain.emplace();
            ASSERT_TRUE(keychain->holding());
            platform::KeychainThread::setJobTimeoutForTesting(std::chrono::milliseconds(300));
        }
        AppDelegate delegate(defaults);
        const auto presenter = std::make_shared<DeckLaunchPresenter>();
        delegate.setPresenter(presenter);
        ASSERT_TRUE(delegate.didFinishLaunching());
        EXPECT_EQ(QFile::exists(store), held) << "the claims store";
        EXPECT_EQ(ck::Customer::loggedInCustomer() != nullptr, held) << "the customer in the claims store";
        EXPECT_EQ(deckFiles.fileExistsOnDisk(deckFile), held) << "the signed-in deck's file";
        if (held) {
            // The keyring answers again; what the launch asked of it meanwhile ends.
            EXPECT_TRUE(keychain->aCallerGaveUp()) << "the launch read no token";
            keychain->release();
            platform::KeychainThread::setJobTimeoutForTesting(std::nullopt);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !keychain->aCallerGaveUp(); }, 30000));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate.checkingToken(); }, 30000));
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    }
    KeychainManager::sharedManager().clear();
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
    ck::DataManager::sharedManager().resetDatabase();
}

} // namespace claimsstoreatlaunchtest
