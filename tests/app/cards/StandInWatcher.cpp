// Loaded into the app by a test (LD_PRELOAD): a customer who signs in through the pages and notes
// what the window shows him, in a notes file. Driven by files the test makes in SVK_WATCHER_DIR:
//   "go"   the customer taps "Logg inn med BankID" on the login card and signs in on the BankID page.
// Notes, one a line, each when it first holds after the last different one:
//   "stand-in"         the signed-in stand-in is on screen with its "Logg ut" button (a picture of
//                      the window, as it last showed the stand-in, is kept beside the notes as
//                      stand-in.png);
//   "signed-out-deck"  the signed-out login card ("Logg inn") is on screen;
//   "customers-deck"   the signed-in deck's login card ("Logg ut") is on screen;
//   "empty"            none of these: the window shows no card and no stand-in.
// And in a second notes file, "stand-in-notes", what the stand-in on screen says of the cards, one a
// line, each when it first holds after the last different one:
//   "fetching"  its activity indicator shows, faded in whole (its cards are being fetched; a picture
//               of the window then is kept as stand-in-fetching.png);
//   "failed"    it shows none (they cannot be fetched now).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

namespace {

QString folder()
{
    return qEnvironmentVariable("SVK_WATCHER_DIR");
}

void note(const QString &line, const QString &file = QStringLiteral("notes"))
{
    QFile notes(folder() + QLatin1Char('/') + file);
    if (notes.open(QIODevice::Append))
        notes.write(line.toUtf8() + '\n');
}

// Whether a visible sibling stacked above `widget` covers it whole (a card cell's cover, which hides
// the page it had until its new page has been drawn).
bool covered(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    bool above = false;
    for (const QObject *child : parent->children()) {
        if (child == widget) {
            above = true;
            continue;
        }
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (above && sibling && sibling->isVisible() && sibling->geometry().contains(widget->geometry()))
            return true;
    }
    return false;
}

// Whether `widget` shows on screen: it and every parent visible, none of them covered, and some of
// it inside its window.
bool onScreen(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    for (const QWidget *level = widget; level && !level->isWindow(); level = level->parentWidget()) {
        if (covered(level))
            return false;
    }
    const QWidget *window = widget->window();
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().intersects(inWindow);
}

QWidget *standIn()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() != QLatin1String("signedInWithoutCards") || !onScreen(widget))
            continue;
        for (auto *button : widget->findChildren<QAbstractButton *>()) {
            if (onScreen(button) && button->text() == QStringLiteral("Logg ut"))
                return widget;
        }
    }
    return nullptr;
}

// What the stand-in's activity indicator shows: "fetching" when it is on screen faded in whole,
// "failed" when it is not, nothing while it fades in or out (a view being faded has an opacity
// effect).
QString standInSays(const QWidget *standIn)
{
    const auto *indicator = standIn->findChild<QWidget *>(QStringLiteral("signedInActivityIndicator"));
    if (!indicator || !onScreen(indicator))
        return QStringLiteral("failed");
    return indicator->graphicsEffect() ? QString() : QStringLiteral("fetching");
}

bool pageOnScreen(const char *pathEnd)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *view = qobject_cast<QWebEngineView *>(widget);
        if (view && onScreen(view) && view->url().path().endsWith(QLatin1String(pathEnd)))
            return true;
    }
    return false;
}

class Watcher : public QObject {
public:
    Watcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &Watcher::look);
        m_timer.start(100);
    }

private:
    // Runs `script` in every page; `done` hears of each page whose script answered true.
    void runEverywhere(const QString &script, const std::function<void()> &done = {})
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *view = qobject_cast<QWebEngineView *>(widget)) {
                view->page()->runJavaScript(script, [done](const QVariant &result) {
                    if (done && result.toBool())
                        done();
                });
            }
        }
    }

    void look()
    {
        if (folder().isEmpty())
            return;
        if (QFile::exists(folder() + QStringLiteral("/go")) && !m_signedIn) {
            // The login card's link, once, then the BankID page's form, once.
            if (!m_tapped)
                runEverywhere(QStringLiteral("(function () { var a = document.getElementById('bankid'); if (!window.kortKlart || !a"
                                             " || !location.pathname.endsWith('/innlogging/index.html')) return false; a.click(); return true; })()"),
                              [this] { m_tapped = true; });
            runEverywhere(QStringLiteral("(function () { var f = document.getElementById('fnr'); if (!f || window.svkSent) return;"
                                         " window.svkSent = true; f.value = '01020312345'; document.getElementById('bankid').submit(); })()"));
        }
        QString seen;
        if (QWidget *view = standIn()) {
            seen = QStringLiteral("stand-in");
            const QPixmap picture = view->window()->grab();
            picture.save(folder() + QStringLiteral("/stand-in.png"));
            const QString says = standInSays(view);
            if (says == QLatin1String("fetching"))
                picture.save(folder() + QStringLiteral("/stand-in-fetching.png"));
            if (!says.isEmpty() && says != m_standInSaid) {
                note(says, QStringLiteral("stand-in-notes"));
                m_standInSaid = says;
            }
        } else if (pageOnScreen("/innlogging/innlogget.html")) {
            seen = QStringLiteral("customers-deck");
        } else if (pageOnScreen("/innlogging/index.html")) {
            seen = QStringLiteral("signed-out-deck");
        } else if (!pageOnScreen("")) {
            seen = QStringLiteral("empty");
        }
        m_signedIn = m_signedIn || seen == QLatin1String("stand-in") || seen == QLatin1String("customers-deck");
        if (!seen.isEmpty() && seen != m_last) {
            note(seen);
            m_last = seen;
        }
    }

    QTimer m_timer;
    bool m_tapped = false;
    bool m_signedIn = false;
    QString m_last;
    QString m_standInSaid;
};

void startWatcher()
{
    // Made once the application object exists; it goes with it.
    (new Watcher)->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatcher)
