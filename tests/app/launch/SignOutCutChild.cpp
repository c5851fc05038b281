// The app's stores of a customer, a sign-out cut off in the middle of clearing them, and the next
// start, each as a program of its own over the same folders (those the test names in XDG_DATA_HOME
// and XDG_CONFIG_HOME) and keyring; run by SignOutCutOffTest.cpp. One step per run:
//
//   customer: a signed-in customer on disk as the app leaves one: the session token, the stored
//     customer, the signed-in deck's file and an answer of his travel cards in the response cache
//     (on the store's files); prints "customer stored";
//   deck-file: only a signed-in deck's file, as an ended session may leave it; prints "deck stored";
//   sign-out-cut: the session ends (the sign-out's notes and the token's deletion, then
//     "logoutevent") and the process is killed (SIGKILL) as its clearing of the stores reaches the
//     URL cache: after the stored customer is forgotten, before the response cache and the deck file
//     are cleared; prints "not cut" when it never got there;
//   start: the app's launch, as the app makes it; then prints "token S" (present, absent, not known),
//     "customer P" (the stored customer's number, empty when none), "deck file present|absent",
//     "customer answers N" (the response cache's answers that hold customer data) and "clearing
//     owed yes|no".
#include <app/cache/CacheManagedObjectContext.h>
#include <app/cache/CacheManager.h>
#include <app/cache/CachePredicates.h>
#include <app/cards/CardConfigurationFileHandler.h>
#include <app/launch/AppDelegate.h>
#include <app/launch/LocationPermission.h>
#include <app/session/CustomerDataStores.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>

#include <platform/core/DevelopmentOverrides.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/net/HttpResponse.h>
#include <platform/net/NetworkShutdown.h>

#include <QCoreApplication>
#include <QUrl>

#include <csignal>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

const char customerNumber[] = "1000234567";
const QByteArray travelCard = "reisekort-7100233-merke";

QByteArray signedInDeck()
{
    return QByteArray("<kortstokk><kunde partref=\"") + customerNumber + "\" kundeforhold=\"3\"/><kort systemnavn=\"reise\">"
        + travelCard + "</kort></kortstokk>";
}

bool storeDeck()
{
    return !svk::CardConfigurationFileHandler().createOrUpdateFile(QString::fromLatin1(svk::Constants::INNLOGGET_KORTSTOKK),
                                                                    signedInDeck());
}

int run(const QByteArray &step)
{
    // Nothing of these steps goes to the back end: a request that does finds no one listening.
    platform::DevelopmentOverrides::setEnabled(true);
    platform::DevelopmentOverrides::shared().connectTo = {QStringLiteral("%1:443:127.0.0.1:9").arg(svk::Constants::WEB_HOST())};

    if (step == "customer") {
        if (!svk::TokenStore::storeToken(QStringLiteral("kuttet-utlogging-token")))
            return 4;
        svk::StoredPreferences preferences;
        preferences.storeUserModel(svk::UserModel(QString::fromLatin1(customerNumber), QStringLiteral("3")));
        preferences.setHasLaunchedPreviously();
        preferences.setHasDeletedOldPublicData();
        platform::UserDefaults::standard().setBool(false, QString::fromLatin1(svk::LocationPermission::ALLOWED_KEY));
        const QString travelCards = svk::Constants::URLs::REISEKORT();
        const platform::HttpResponse answer(QUrl(travelCards), 200, {{"Content-Type", "application/json"}});
        if (!svk::CacheManager::sharedInstance().addResponse(QUrl(travelCards), travelCard + QByteArray(4000, 'x'), answer)
            || !storeDeck())
            return 5;
        svk::CacheManagedObjectContext::sharedInstance().saveContext();
        say(QStringLiteral("customer stored"));
    } else if (step == "deck-file") {
        if (!storeDeck())
            return 5;
        say(QStringLiteral("deck stored"));
    } else if (step == "sign-out-cut") {
        // As the app's start installs it.
        svk::CacheManager::clearKundedataOnLogout();
        const svk::CustomerDataStores::Installation cut =
            svk::CustomerDataStores::install(svk::CustomerDataStores::Store::UrlCache, [] { ::raise(SIGKILL); });
        svk::UserManager::sharedInstance().onTokenInvalidated();
        say(QStringLiteral("not cut"));
    } else if (step == "start") {
        svk::CacheManager::clearKundedataOnLogout();
        {
            svk::AppDelegate delegate;
            delegate.didFinishLaunching();
            QCoreApplication::processEvents(); // the launch's work queued for the main thread
        }
        auto state = svk::TokenStore::State::NotKnown;
        svk::TokenStore::getToken(&state);
        say(QStringLiteral("token ") + QString::fromLatin1(state == svk::TokenStore::State::Present ? "present"
                                                           : state == svk::TokenStore::State::Absent ? "absent"
                                                                                                     : "not known"));
        say(QStringLiteral("customer ") + svk::StoredPreferences().getUserModel().partref());
        say(QStringLiteral("deck file ")
            + QString::fromLatin1(svk::CardConfigurationFileHandler().fileExistsOnDisk(
                                      QString::fromLatin1(svk::Constants::INNLOGGET_KORTSTOKK))
                                      ? "present"
                                      : "absent"));
        const auto answers = svk::CacheManager::sharedInstance().getCachedResponseItemFromPredicate(
            svk::CachePredicates::kundedataPredicate(), std::nullopt);
        say(QStringLiteral("customer answers %1").arg(answers ? qsizetype(answers->size()) : -1));
        say(QStringLiteral("clearing owed ") + QString::fromLatin1(svk::StoredPreferences().customerDataClearingOwed() ? "yes" : "no"));
    } else {
        say(QStringLiteral("no such step: ") + QString::fromLatin1(step));
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int status = argc == 2 ? run(QByteArray(argv[1])) : 2;
    // The network ends before the application object, as the app's does.
    platform::shutDownNetwork();
    return status;
}
