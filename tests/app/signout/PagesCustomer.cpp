// Loaded into the app by a test (LD_PRELOAD): a customer who works the app through its pages, as a
// finger would, and tells the test what happened in a notes file. Driven by files the test makes in
// SVK_CUSTOMER_DIR:
//   "go"       the customer taps "Logg inn med BankID" on the login card, signs in on the BankID
//              page, waits until what SVK_CUSTOMER_SIGNED_IN_WHEN names has loaded ("deck": the
//              signed-in deck's logout card; "reisekort": the travel cards in the pages' storage;
//              both, comma-separated), then taps "Logg ut" on the login card and closes every
//              alert that shows from then on ("Du er nå logget ut", and the failed logout's);
//   "sweep-N"  every page's local storage is written to the notes, then "swept N";
//   "sign-out" with SVK_CUSTOMER_SIGN_OUT_WHEN_ASKED set, the customer taps "Logg ut" only once
//              this is asked too (once signed in);
//   "switch-away-and-back"  after "Logg ut", the customer switches to another program's window and
//              back to the app's, as the platform reports it: the application inactive, then
//              active again; noted "switched back".
// Notes, one a line: "login-card", "signed-in", "alert <title>" for each alert closed after "Logg ut",
// "signed-out" (once "Du er nå logget ut" or the failed logout's alert has shown), "page <url>
// <storage>".
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString folder()
{
    return qEnvironmentVariable("SVK_CUSTOMER_DIR");
}

void note(const QString &line)
{
    QFile notes(folder() + QStringLiteral("/notes"));
    if (notes.open(QIODevice::Append)) {
        QString flat = line;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        notes.write(flat.toUtf8() + '\n');
    }
}

bool asked(const QString &name)
{
    return QFile::exists(folder() + QLatin1Char('/') + name);
}

QList<QWebEngineView *> views()
{
    QList<QWebEngineView *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget))
            found.append(view);
    }
    return found;
}

class Customer : public QObject {
public:
    Customer()
    {
        const QStringList waits = qEnvironmentVariable("SVK_CUSTOMER_SIGNED_IN_WHEN").split(QLatin1Char(','));
        m_waitForDeck = waits.contains(QStringLiteral("deck"));
        m_waitForTravelCards = waits.contains(QStringLiteral("reisekort"));
        m_signOutWhenAsked = qEnvironmentVariableIsSet("SVK_CUSTOMER_SIGN_OUT_WHEN_ASKED");
        connect(&m_timer, &QTimer::timeout, this, &Customer::look);
        m_timer.start(100);
    }

    // Called after every look: a sweep is noted done once its pages have all answered.
    void settle()
    {
        if (m_pendingSweepNote > 0 && m_waiting == 0) {
            note(QStringLiteral("swept %1").arg(m_pendingSweepNote));
            m_pendingSweepNote = 0;
        }
    }

private:
    enum class Step { LoginCard, BankId, SignedIn, SignOut, SignedOut, Sweeps };

    // Runs `script` in every page; `answer` hears each page's result, and the step goes on once
    // every page has answered.
    void askPages(const QString &script, std::function<void(QWebEngineView *, const QVariant &)> answer)
    {
        const QList<QWebEngineView *> pages = views();
        if (pages.isEmpty())
            return;
        m_waiting = int(pages.size());
        for (QWebEngineView *view : pages) {
            QPointer<QWebEngineView> guarded(view);
            view->page()->runJavaScript(script, [this, guarded, answer](const QVariant &result) {
                if (guarded)
                    answer(guarded, result);
                --m_waiting;
            });
        }
    }

    // A page the app is loading anew drops a tap made in the page it replaces (the app's load goes
    // first): the customer taps once every page has loaded, as the eye would wait for them.
    static bool anyPageLoading()
    {
        const QList<QWebEngineView *> pages = views();
        return std::any_of(pages.cbegin(), pages.cend(), [](QWebEngineView *view) { return view->page()->isLoading(); });
    }

    static bool isCard(QWebEngineView *view, const char *pathEnd)
    {
        return view->url().path().endsWith(QLatin1String(pathEnd));
    }

    void look()
    {
        // A page that went before it answered never does: it is given up after ten seconds.
        if (m_waiting > 0 && ++m_waitingLooks < 100)
            return;
        m_waiting = 0;
        m_waitingLooks = 0;
        if (folder().isEmpty())
            return;
        switch (m_step) {
        case Step::LoginCard:
            if (!asked(QStringLiteral("go")) || anyPageLoading())
                return;
            askPages(QStringLiteral("(function () { var a = document.getElementById('bankid');"
                                    " if (!window.kortKlart || !a) return false; a.click(); return true; })()"),
                     [this](QWebEngineView *view, const QVariant &tapped) {
                         if (tapped.toBool() && isCard(view, "/innlogging/index.html") && m_step == Step::LoginCard) {
                             note(QStringLiteral("login-card"));
                             m_step = Step::BankId;
                         }
                     });
            return;
        case Step::BankId:
            askPages(QStringLiteral("(function () { var f = document.getElementById('fnr'); if (!f) return false;"
                                    " f.value = '01020312345'; document.getElementById('bankid').submit(); return true; })()"),
                     [this](QWebEngineView *, const QVariant &sent) {
                         if (sent.toBool())
                             m_step = Step::SignedIn;
                     });
            return;
        case Step::SignedIn: {
            auto deck = std::make_shared<bool>(!m_waitForDeck);
            auto travelCards = std::make_shared<bool>(!m_waitForTravelCards);
            askPages(QStringLiteral("JSON.stringify({ shown: !!window.kortKlart, reisekort: localStorage.getItem('reisekort') })"),
                     [this, deck, travelCards](QWebEngineView *view, const QVariant &result) {
                         const QString text = result.toString();
                         *deck = *deck || (isCard(view, "/innlogging/innlogget.html") && text.contains(QLatin1String("\"shown\":true")));
                         *travelCards = *travelCards || text.contains(QLatin1String("R-7100231"));
                         if (*deck && *travelCards && m_step == Step::SignedIn) {
                             note(QStringLiteral("signed-in"));
                             m_step = Step::SignOut;
                         }
                     });
            return;
        }
        case Step::SignOut:
            if ((m_signOutWhenAsked && !asked(QStringLiteral("sign-out"))) || anyPageLoading())
                return;
            // "Logg ut" on the signed-in deck's logout card; with that deck held, the login card of
            // the deck on screen takes the same link.
            for (QWebEngineView *view : views()) {
                if (isCard(view, "/innlogging/innlogget.html") || isCard(view, "/innlogging/index.html")) {
                    view->page()->runJavaScript(QStringLiteral("(function () { var a = document.getElementById('logout');"
                                                               " if (a) a.click(); else location.href = 'inapp://logout'; })()"));
                    m_step = Step::SignedOut;
                    return;
                }
            }
            return;
        case Step::SignedOut:
            if (!m_switched && asked(QStringLiteral("switch-away-and-back"))) {
                m_switched = true;
                auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
                emit application->applicationStateChanged(Qt::ApplicationInactive);
                emit application->applicationStateChanged(Qt::ApplicationActive);
                note(QStringLiteral("switched back"));
            }
            // The sign-out has ended on screen with either alert; a later one is closed in the sweeps.
            if (closeAlerts()) {
                note(QStringLiteral("signed-out"));
                m_step = Step::Sweeps;
            }
            return;
        case Step::Sweeps: {
            closeAlerts();
            const QString sweep = QStringLiteral("sweep-%1").arg(m_sweeps + 1);
            if (!asked(sweep))
                return;
            const int number = ++m_sweeps;
            askPages(QStringLiteral("JSON.stringify(localStorage)"),
                     [](QWebEngineView *view, const QVariant &result) {
                         note(QStringLiteral("page ") + view->url().toString() + QLatin1Char(' ') + result.toString());
                     });
            m_pendingSweepNote = number;
            return;
        }
        }
    }

    // Notes and closes every alert on screen; true when one was the sign-out's.
    bool closeAlerts()
    {
        bool signOutAlert = false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *alert = qobject_cast<QMessageBox *>(widget);
            if (!alert || !alert->isVisible() || m_closed.contains(alert))
                continue;
            m_closed.append(alert);
            note(QStringLiteral("alert ") + alert->text());
            signOutAlert = signOutAlert || alert->text() == QString::fromUtf8("Du er nå logget ut")
                || alert->text() == QString::fromUtf8("En feil har oppstått under utlogging");
            if (!alert->buttons().isEmpty())
                alert->buttons().constFirst()->click();
        }
        return signOutAlert;
    }

    QList<QPointer<QMessageBox>> m_closed;
    QTimer m_timer;
    Step m_step = Step::LoginCard;
    int m_waiting = 0;
    int m_waitingLooks = 0;
    int m_sweeps = 0;
    int m_pendingSweepNote = 0;
    bool m_waitForDeck = false;
    bool m_waitForTravelCards = false;
    bool m_signOutWhenAsked = false;
    bool m_switched = false;
};

void startCustomer()
{
    // Made once the application object exists; it goes with it.
    auto *customer = new Customer;
    customer->setParent(QCoreApplication::instance());
    auto *settle = new QTimer(customer);
    QObject::connect(settle, &QTimer::timeout, customer, [customer] { customer->settle(); });
    settle->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startCustomer)
