// The floor under the app's first card: a program that only starts the web engine as the app
// starts it (its names, and so its default profile on disk; one renderer per site; the host rules,
// key pin and link schemes of the app's web set-up) and paints one local page in a phone-sized
// view. Like the app's start in bench_deck, it answers "answer painted 200" once the page has loaded
// and answered a script, then quits. bench_deck runs it beside the app's start from the response cache.
//
//   deck_bare_page <page.html>
#include <platform/webview/WebEngineSetup.h>

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: deck_bare_page <page.html>\n");
        return 2;
    }
    QCoreApplication::setApplicationName(QStringLiteral("Solvarkin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Solvarkin"));
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? "--process-per-site" : flags + " --process-per-site");
    // The flags the app's bridge adds, with a port and a pin of the same form; nothing here asks
    // for the intercepted hosts.
    platform::web::appendChromiumFlags({QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")}, 1,
                                       QByteArray(32, '\0').toBase64());
    for (const QString &name : {QStringLiteral("svk-open"), QStringLiteral("svk-open-app"), QStringLiteral("browser"),
                                QStringLiteral("browser-external"), QStringLiteral("inapp")}) {
        QWebEngineUrlScheme scheme(name.toUtf8());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }

    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(390, 844);
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&view](bool ok) {
        view.page()->runJavaScript(QStringLiteral("document.body.offsetHeight"), [ok](const QVariant &) {
            std::printf("answer painted %d\n", ok ? 200 : 0);
            std::fflush(stdout);
            QCoreApplication::exit(ok ? 0 : 4);
        });
    });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(5); });
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return application.exec();
}
