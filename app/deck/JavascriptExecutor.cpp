/*
 * Writes customer values into the localStorage of the card page loaded last, by running scripts in
 * it, and empties that storage at sign-out. A value is first kept as pending and then written in a
 * later turn of the main queue; with no page loaded it stays pending until flushExecutor tries
 * again. A sign-out clearing that no page could run is kept as owed and made by pages that load
 * later. Writers and clearings called from another thread post themselves to the main queue, so
 * pending values and counters need no lock.
 */
#include "app/deck/JavascriptExecutor.h"

#include "app/shell/Logging.h"
#include "app/shell/UniqueIdentifier.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/webview/WebView.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace svk {

namespace {

constexpr char WA_UID[] = "wa_uid";
constexpr char KUNDE[] = "kunde";
constexpr char COUNTRY[] = "country";
constexpr char REISEKORT[] = "reisekort";

// Works down through arrays and objects and also cleans the keys, so two keys that differ only in
// line breaks become one and the value visited last stays. Numbers, booleans and null pass
// unchanged.
QJsonValue withoutLineBreaks(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().remove(QLatin1Char('\n'));
    case QJsonValue::Array: {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(withoutLineBreaks(element));
        return array;
    }
    case QJsonValue::Object: {
        const QJsonObject source = value.toObject();
        QJsonObject object;
        for (auto it = source.begin(); it != source.end(); ++it)
            object.insert(it.key().remove(QLatin1Char('\n')), withoutLineBreaks(it.value()));
        return object;
    }
    default:
        return value;
    }
}

} // namespace

// An owed clearing has to outlast the process, hence the user defaults; the pending values live in
// memory only.
JavascriptExecutor::JavascriptExecutor()
    : m_clearing(platform::UserDefaults::standard())
{
}

JavascriptExecutor &JavascriptExecutor::sharedInstance()
{
    static JavascriptExecutor executor;
    return executor;
}

platform::web::WebView *JavascriptExecutor::mostRecentlyLoadedWebView() const
{
    return m_mostRecentlyLoadedWebView;
}

void JavascriptExecutor::setMostRecentlyLoadedWebView(platform::web::WebView *view)
{
    if (!platform::MainQueue::isCurrent()) {
        const QPointer<platform::web::WebView> context(view);
        platform::MainQueue::async(context, [context] { sharedInstance().setMostRecentlyLoadedWebView(context); });
        return;
    }
    // Held weakly: a card cell that goes takes its web view along, and the bridge then waits for
    // the next page to load rather than write into a view that is gone.
    m_mostRecentlyLoadedWebView = view;
}

// Forgets the page, the pending values and an owed clearing. The count of clearings under way and
// the callbacks waiting for them stay, because scripts already queued still report back and count
// down.
void JavascriptExecutor::reset()
{
    m_mostRecentlyLoadedWebView = nullptr;
    m_reisekort.reset();
    m_country.reset();
    m_userModel.reset();
    m_identifier.reset();
    m_clearing.forget();
}

QString JavascriptExecutor::stringLiteral(const QString &text)
{
    // The JSON writer escapes quotation marks, backslashes and control characters; the two line
    // separators are legal in JSON but ended a script line in older engines, so they are escaped too.
    QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    // Cuts off the array's brackets and keeps the quotation marks: a"b is written as ["a\"b"], 8
    // characters, of which the middle 6 are the finished literal.
    QString literal = array.mid(1, array.size() - 2);
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

// Both parts get their quotation marks from stringLiteral, so callers pass bare text: country and
// NO give localStorage.setItem("country", "NO").
QString JavascriptExecutor::setItemScript(const QString &key, const QString &value)
{
    return QStringLiteral("localStorage.setItem(") + stringLiteral(key) + QStringLiteral(", ") + stringLiteral(value)
        + QLatin1Char(')');
}

// Gives the JSON text that the storage is to hold. setItemScript then escapes it once more for the
// script, so {"a":1} travels as "{\"a\":1}" and arrives as {"a":1}. A string keeps its quotation
// marks here, unlike the country and the identifier, which are not flattened.
QString JavascriptExecutor::flattened(const QJsonValue &value)
{
    const QJsonValue clean = withoutLineBreaks(value);
    if (clean.isObject())
        return QString::fromUtf8(QJsonDocument(clean.toObject()).toJson(QJsonDocument::Compact));
    if (clean.isArray())
        return QString::fromUtf8(QJsonDocument(clean.toArray()).toJson(QJsonDocument::Compact));
    // A scalar: its text inside a one-element array, without the brackets.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{clean}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

void JavascriptExecutor::clearPending(Item item)
{
    switch (item) {
    case Item::Reisekort:
        m_reisekort.reset();
        break;
    case Item::Country:
        m_country.reset();
        break;
    case Item::Kunde:
        m_userModel.reset();
        break;
    case Item::Identifier:
        m_identifier.reset();
        break;
    }
}

void JavascriptExecutor::write(Item item, const QString &script, const char *function, bool errorLevel,
                               const char *notLoaded, CompletionHandler completionHandler)
{
    // Without a page the value stays pending for flushExecutor, but this completion handler is
    // never called: the flush calls the writers with the value alone.
    if (!m_mostRecentlyLoadedWebView) {
        if (errorLevel)
            logError(QString::fromUtf8(notLoaded), function);
        else
            logInfo(QString::fromUtf8(notLoaded), function);
        return;
    }
    QPointer<platform::web::WebView> view = m_mostRecentlyLoadedWebView;
    // Always a later turn of the main queue, so that the scripts run in the order they were asked for.
    platform::MainQueue::async([item, view, script, completionHandler] {
        JavascriptExecutor &bridge = sharedInstance();
        // The pending copy is given up only when the script's turn comes. A flush before that
        // queues the same value a second time, which just sets the item again.
        bridge.clearPending(item);
        if (!view) {
            // The handler means that the attempt is over, not that the value was stored: it also
            // runs when the view has gone, and the script's result is ignored.
            if (completionHandler)
                completionHandler();
            return;
        }
        bridge.m_clearing.written(int(item), script);
        view->evaluateJavaScript(script, [completionHandler](const QVariant &) {
            if (completionHandler)
                completionHandler();
        });
    });
}

void JavascriptExecutor::writeReisekortToLocalstorage(const QJsonValue &reisekort, CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([reisekort, completionHandler] {
            sharedInstance().writeReisekortToLocalstorage(reisekort, completionHandler);
        });
        return;
    }
    // Kept before the write, which returns early when no page is loaded and relies on this copy
    // for the later flush.
    m_reisekort = reisekort;
    write(Item::Reisekort, setItemScript(QString::fromLatin1(REISEKORT), flattened(reisekort)),
          "writeReisekortToLocalstorage(_:completionHandler:)", false,
          "We have not finished loading a webview yet. Will wait until webview is loaded", std::move(completionHandler));
}

void JavascriptExecutor::writeLocationToLocalStorage(const QString &country, CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([country, completionHandler] {
            sharedInstance().writeLocationToLocalStorage(country, completionHandler);
        });
        return;
    }
    // The country is stored as plain text, so NO arrives without quotation marks. A missing page
    // is logged as an error here, while the other writers log it as information.
    m_country = country;
    write(Item::Country, setItemScript(QString::fromLatin1(COUNTRY), country),
          "writeLocationToLocalStorage(_:completionHandler:)", true, "Have not loaded any webviews yet.",
          std::move(completionHandler));
}

void JavascriptExecutor::writeKundeToLocalStorage(const UserModel &user, CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([user, completionHandler] {
            sharedInstance().writeKundeToLocalStorage(user, completionHandler);
        });
        return;
    }
    // The whole model goes under one key as JSON text, so a write replaces the earlier customer
    // entirely instead of merging fields.
    m_userModel = user;
    write(Item::Kunde, setItemScript(QString::fromLatin1(KUNDE), flattened(user.toJSON())),
          "writeKundeToLocalStorage(_:completionHandler:)", false, "Have not loaded any webviews yet.",
          std::move(completionHandler));
}

void JavascriptExecutor::writeUniqueIdentifierToLocalStorage(const QString &identifier, CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([identifier, completionHandler] {
            sharedInstance().writeUniqueIdentifierToLocalStorage(identifier, completionHandler);
        });
        return;
    }
    // Stored as plain text under the key that emptyStorage fills again after clearing; the two
    // must keep the same key and form.
    m_identifier = identifier;
    write(Item::Identifier, setItemScript(QString::fromLatin1(WA_UID), identifier),
          "writeUniqueIdentifierToLocalStorage(_:completionHandler:)", false, "Have not loaded any webviews yet",
          std::move(completionHandler));
}

void JavascriptExecutor::clearLocalStorageAndPutBackUniqueIdentifier(const QString &identifier,
                                                                     CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([identifier, completionHandler] {
            sharedInstance().clearLocalStorageAndPutBackUniqueIdentifier(identifier, completionHandler);
        });
        return;
    }
    // Unlike clearCustomerData, this neither owes a clearing when no page is loaded nor drops
    // pending values, and afterClearing does not wait for it. Without a page the completion
    // handler is not called.
    if (!m_mostRecentlyLoadedWebView) {
        logInfo(QStringLiteral("Have not loaded any webviews yet"),
                "clearLocalStorageAndPutBackUniqueIdentifier(_:completionHandler:)");
        return;
    }
    emptyStorage(identifier, [completionHandler](bool) {
        if (completionHandler)
            completionHandler();
    });
}

// Runs on the main thread, with a page loaded. The view is chosen now, not when the script's turn
// comes, so a page that loads in between is not the one emptied. `done` is called untested and
// must not be empty.
void JavascriptExecutor::emptyStorage(const QString &identifier, std::function<void(bool made)> done)
{
    QPointer<platform::web::WebView> view = m_mostRecentlyLoadedWebView;
    // One script, which answers true only once it has run: a page that goes first (its cell, its
    // process) answers nothing.
    const QString script = QStringLiteral("(function () { localStorage.clear(); ")
        + setItemScript(QString::fromLatin1(WA_UID), identifier) + QStringLiteral("; return true; }())");
    platform::MainQueue::async([view, script, done] {
        if (!view) {
            done(false);
            return;
        }
        // An invalid result converts to false, so a page that gives no answer counts as not
        // cleared.
        view->evaluateJavaScript(script, [done](const QVariant &result) { done(result.toBool()); });
    });
}

void JavascriptExecutor::clearCustomerData(const QString &identifier, CompletionHandler completionHandler)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([identifier, completionHandler] {
            sharedInstance().clearCustomerData(identifier, completionHandler);
        });
        return;
    }
    // Without this the next flush would write the signed-out customer's values back. A pending
    // country or identifier is kept and still gets written.
    m_reisekort.reset();
    m_userModel.reset();
    if (!m_mostRecentlyLoadedWebView) {
        // No card page to run it in now (the cells that had one have gone), but the origin's
        // storage still holds what they were given: cleared by the next pages as they load,
        // before their own scripts read it.
        m_clearing.owe(identifier);
        if (completionHandler)
            completionHandler();
        return;
    }
    m_clearing.end();
    // Counted before the script is queued, so an afterClearing call later in this same turn
    // already waits for it.
    ++m_clearingsUnderWay;
    emptyStorage(identifier, [identifier, completionHandler](bool made) {
        JavascriptExecutor &bridge = sharedInstance();
        // The origin's storage outlives the page that went: the next pages empty it.
        if (!made)
            bridge.m_clearing.owe(identifier);
        if (completionHandler)
            completionHandler();
        // Comes after the completion handler, so callbacks waiting in afterClearing run once this
        // clearing's own handler is through.
        bridge.clearingMade();
    });
}

void JavascriptExecutor::afterClearing(CompletionHandler then)
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([then] { sharedInstance().afterClearing(then); });
        return;
    }
    // Only clearings handed to a page are waited for. An owed one does not count, since no page
    // may load for a long time; `then` runs at once in that case and must not be empty.
    if (m_clearingsUnderWay == 0) {
        then();
        return;
    }
    m_afterClearing.push_back(std::move(then));
}

void JavascriptExecutor::clearingMade()
{
    // With two clearings under way the first to end takes the count from 2 to 1 and returns; the
    // second reaches 0 and releases the callbacks.
    if (--m_clearingsUnderWay > 0)
        return;
    // The list is emptied before the callbacks run, so one that starts a clearing and waits again
    // adds to a fresh list, not to the one being walked.
    for (CompletionHandler &then : std::exchange(m_afterClearing, {}))
        then();
}

// The handler only posts the clearing, and the identifier to put back is read when that turn
// comes. The caller keeps the returned installation; DeckApp holds it in a static.
CustomerDataStores::Installation JavascriptExecutor::installSignOutClearing()
{
    return CustomerDataStores::install(CustomerDataStores::Store::PageStorage, [] {
        platform::MainQueue::async([] { sharedInstance().clearCustomerData(UniqueIdentifier::sharedInstance().get()); });
    });
}

void JavascriptExecutor::resumeOwedClearing()
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([] { sharedInstance().resumeOwedClearing(); });
        return;
    }
    m_clearing.resume();
}

void JavascriptExecutor::flushExecutor()
{
    if (!platform::MainQueue::isCurrent()) {
        platform::MainQueue::async([] { sharedInstance().flushExecutor(); });
        return;
    }
    // First what a sign-out could not clear (the page made it as it loaded, or came before it):
    // what is pending was written after it.
    if (m_mostRecentlyLoadedWebView) {
        const QString clearing = m_clearing.loadedPageScript();
        m_clearing.settle();
        if (!clearing.isEmpty()) {
            QPointer<platform::web::WebView> view = m_mostRecentlyLoadedWebView;
            // Queued ahead of the writes below, which queue their scripts later in this same turn.
            // In the opposite order the clearing would remove the values just written.
            platform::MainQueue::async([view, clearing] {
                if (view)
                    view->evaluateAppScript(clearing);
            });
        }
    }
    // The writers get the pending members themselves and assign them back, so a value stays
    // pending until its queued script has its turn, or until a later flush if no page is loaded.
    if (m_reisekort)
        writeReisekortToLocalstorage(*m_reisekort);
    if (m_country)
        writeLocationToLocalStorage(*m_country);
    if (m_userModel)
        writeKundeToLocalStorage(*m_userModel);
    if (m_identifier)
        writeUniqueIdentifierToLocalStorage(*m_identifier);
}

} // namespace svk
