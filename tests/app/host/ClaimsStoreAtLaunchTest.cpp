// The claims store at the app's launch: one that an ended session left on disk (the process ended
// before its sign-out's reset, or the token went meanwhile) is emptied by a signed-out launch,
// through the app's own launch steps and screens, before any screen reads it.
#include "SessionTestSupport.h"

#include <app/cache/UrlProtocol.h>
#include <app/deck/DeckLaunchPresenter.h>
#include <app/launch/AppDelegate.h>
#include <app/launch/LocationPermission.h>
#include <app/session/KeychainManager.h>

#include <ClaimKit/model/Customer.h>
#include <ClaimKit/model/DataManager.h>

#include <platform/defaults/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace claimsstoreatlaunchtest
