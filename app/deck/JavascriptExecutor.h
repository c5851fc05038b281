#pragma once

#include "app/deck/PageStorageClearing.h"
#include "app/session/CustomerDataStores.h"
#include "app/session/UserModel.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform::web {
class WebView;
}

namespace svk {

// The page data bridge: puts the customer's context into the local storage of the card pages'
// origin ("wa_uid", "kunde", "country", "reisekort") by running short scripts in the card web view
// that finished loading last. A value that arrives before any card page has loaded waits as
// pending and is written at the next flush. One bridge for the process; its state belongs to the
// main thread, and a call from another thread is taken over to the main queue first.
//
// Every value reaches the page as a JSON string literal (quotation marks, backslashes, control
// characters, U+2028 and U+2029 escaped), the install identifier too: a value is never read as
// script, whatever the stored identifier or the back end's answer holds.
class JavascriptExecutor {
public:
    using CompletionHandler = std::function<void()>;

    static JavascriptExecutor &sharedInstance();

    platform::web::WebView *mostRecentlyLoadedWebView() const;
    void setMostRecentlyLoadedWebView(platform::web::WebView *view);

    void flushExecutor();
    void writeReisekortToLocalstorage(const QJsonValue &reisekort, CompletionHandler completionHandler = {});
    void writeLocationToLocalStorage(const QString &country, CompletionHandler completionHandler = {});
    void writeKundeToLocalStorage(const UserModel &user, CompletionHandler completionHandler = {});
    void writeUniqueIdentifierToLocalStorage(const QString &identifier, CompletionHandler completionHandler = {});
    void clearLocalStorageAndPutBackUniqueIdentifier(const QString &identifier, CompletionHandler completionHandler = {});
    // What the pages hold of the customer, at a sign-out: the customer's values still waiting for a
    // page (the travel cards, the customer) dropped, so that no page loaded later gets them, and
    // the pages' local storage emptied but for `identifier` (the install's, no customer's). With no
    // card page loaded, the emptying is owed (PageStorageClearing): made by the next pages as their
    // documents are created, before their own scripts run, also after a close.
    void clearCustomerData(const QString &identifier, CompletionHandler completionHandler = {});
    // Calls `then` on the main thread once every clearing of clearCustomerData() asked for so far
    // has been made in its page, or owed to the next pages when its page went first; at once when
    // none is under way. The sign-out's alert waits for it: no page still shows the customer behind it.
    void afterClearing(CompletionHandler then);
    // The pages' storage's entry of the sign-out's list, installed by the app's launch: the
    // clearing above, on the main thread.
    [[nodiscard]] static CustomerDataStores::Installation installSignOutClearing();
    // At a start, before the first card page: a clearing still owed when the app was closed is
    // owed again (main thread).
    void resumeOwedClearing();

    // Whether a sign-out's clearing waits for a card page to load (main thread).
    bool hasClearOwed() const { return m_clearing.isOwed(); }
    // What is waiting to be written (main thread).
    bool hasPendingReisekort() const { return m_reisekort.has_value(); }
    bool hasPendingCountry() const { return m_country.has_value(); }
    bool hasPendingUser() const { return m_userModel.has_value(); }
    bool hasPendingIdentifier() const { return m_identifier.has_value(); }
    // Forgets the web view, every pending value and a clearing owed, as a close does: a clearing's
    // note on disk stays for the next start (tests).
    void reset();

    // The script that stores `value` under `key`.
    static QString setItemScript(const QString &key, const QString &value);
    // A JSON string literal of `text`, safe to put into a script.
    static QString stringLiteral(const QString &text);
    // The JSON text of `value` on one line: compact, and every line break inside its texts
    // removed (an escaped backslash followed by "n" stays as it is).
    static QString flattened(const QJsonValue &value);

private:
    JavascriptExecutor();
    enum class Item { Reisekort, Country, Kunde, Identifier };
    void write(Item item, const QString &script, const char *function, bool errorLevel, const char *notLoaded,
               CompletionHandler completionHandler);
    void clearPending(Item item);
    // Empties the last loaded card page's storage but for `identifier`, on a later turn of the main
    // queue; `done` hears whether the page ran it.
    void emptyStorage(const QString &identifier, std::function<void(bool made)> done);
    void clearingMade();

    QPointer<platform::web::WebView> m_mostRecentlyLoadedWebView;
    std::optional<QJsonValue> m_reisekort;
    std::optional<QString> m_country;
    std::optional<UserModel> m_userModel;
    std::optional<QString> m_identifier;
    // A sign-out's clearing that found no loaded card page: the pages' storage outlives every view
    // (it is the origin's, in the profile), so it is made at the next pages' load, before their
    // own scripts and anything written since.
    PageStorageClearing m_clearing;
    // clearCustomerData()'s clearings asked for and not yet made, and who waits for them.
    int m_clearingsUnderWay = 0;
    std::vector<CompletionHandler> m_afterClearing;
};

} // namespace svk
