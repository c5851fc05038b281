// Scripts run one after the other, in the order asked. A view that goes ends them: each caller
// hears "no result" later, in that order, and none from inside the view's destructor. A page whose
// process ends (killed here by its pid, as the system kills it when memory runs out) ends them the
// same way, the delegate hears of a failed load, and the page loaded again answers, also when the
// load under way at the end goes on in a process of its own.
#include "WebBridgeEnvironment.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/webview/WebView.h>

#include <QScopeGuard>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <signal.h>

using platform::web::WebView;
using webtest::webUrl;

namespace {

struct Loads : WebView::Delegate {
    int finished = 0;
    QStringList failures;
    std::function<void()> onFailure;
    void didFinishLoad(WebView &, int) override { ++finished; }
    void didFailLoad(WebView &, const QString &error) override
    {
        failures.append(error);
        if (onFailure)
            onFailure();
    }
};

// Ends the process of the page in `view` as the system does when memory runs out.
bool killPageProcess(WebView &view)
{
    const qint64 pid = view.engineView()->page()->renderProcessPid();
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

// Whether a request to `path` has reached the sandbox (answered or not).
struct Answer {
    int script;
    QVariant result;
    bool duringDestructor;
};

} // namespace

TEST(WebViewScripts, AViewThatGoesAnswersItsRunningAndWaitingScriptsLaterWithNoResult)
{
    // What the view reaches is declared before it, so it outlives the view on every way out.
    Loads loads;
    QList<Answer> answers;
    bool destroying = false;
    auto view = std::make_unique<WebView>();
    view->setDelegate(&loads);
    view->loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished > 0; }, 20000)) << loads.failures.join(' ').toStdString();

    const auto answer = [&](int script) {
        return [&answers, &destroying, script](const QVariant &result) { answers.append({script, result, destroying}); };
    };
    // A live view answers in order.
    view->evaluateJavaScript(QStringLiteral("1 + 1"), answer(1));
    view->evaluateAppScript(QStringLiteral("2 + 2"), answer(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 10000));
    EXPECT_EQ(answers.at(0).result, QVariant(2));
    EXPECT_EQ(answers.at(1).result, QVariant(4));
    answers.clear();

    // The first is under way in the page, two wait behind it (one in the app's world).
    view->evaluateJavaScript(QStringLiteral("1 + 1"), answer(1));
    view->evaluateJavaScript(QStringLiteral("document.title = 'Ikke kjørt'"), answer(2));
    view->evaluateAppScript(QStringLiteral("3 + 3"), answer(3));
    view->setDelegate(nullptr);
    destroying = true;
    view.reset();
    destroying = false;

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 10000)) << answers.size() << " answered";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers.at(i).script, i + 1);
        EXPECT_FALSE(answers.at(i).result.isValid()) << answers.at(i).result.toString().toStdString();
        EXPECT_FALSE(answers.at(i).duringDestructor);
    }
    // Each is answered once.
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_EQ(answers.size(), 3);
}

TEST(WebViewScripts, APageWhoseProcessEndsAnswersItsScriptsLaterWithNoResultAndAgainOnceLoaded)
{
    // What the view reaches is declared before it; the answers outlive the test, should it end early.
    Loads loads;
    auto answers = std::make_shared<QList<Answer>>();
    qsizetype answeredAtFailure = -1;
    auto view = std::make_unique<WebView>();
    view->setDelegate(&loads);
    view->loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished == 1; }, 20000)) << loads.failures.join(' ').toStdString();

    const auto answer = [&](int script) {
        return [answers, script](const QVariant &result) { answers->append({script, result, false}); };
    };
    // The first never ends by itself; two wait behind it (one in the app's world).
    view->evaluateJavaScript(QStringLiteral("while (true) {}"), answer(1));
    view->evaluateJavaScript(QStringLiteral("document.title = 'Ikke kjørt'"), answer(2));
    view->evaluateAppScript(QStringLiteral("3 + 3"), answer(3));
    loads.onFailure = [&] { answeredAtFailure = answers->size(); };
    ASSERT_TRUE(killPageProcess(*view));

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->size() == 3; }, 10000)) << answers->size() << " answered";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers->at(i).script, i + 1);
        EXPECT_FALSE(answers->at(i).result.isValid()) << answers->at(i).result.toString().toStdString();
    }
    ASSERT_EQ(loads.failures.size(), 1) << "the delegate hears of a failed load";
    EXPECT_EQ(answeredAtFailure, 0) << "the callers hear of it on a later turn";
    EXPECT_FALSE(view->isLoading());
    // Until the page is loaded again there is none to run a script in.
    view->evaluateJavaScript(QStringLiteral("4 + 4"), answer(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->size() == 4; }, 10000));
    EXPECT_FALSE(answers->at(3).result.isValid());

    // The page loaded again answers, in order, in both worlds.
    view->loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished == 2; }, 20000)) << loads.failures.join(' ').toStdString();
    view->evaluateJavaScript(QStringLiteral("5 + 5"), answer(5));
    view->evaluateAppScript(QStringLiteral("6 + 6"), answer(6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->size() == 6; }, 10000)) << answers->size() << " answered";
    EXPECT_EQ(answers->at(4).result, QVariant(10));
    EXPECT_EQ(answers->at(5).result, QVariant(12));

    // Each is answered once: the engine's own late completion of the first, when the page goes
    // with the view, is not passed on.
    view->setDelegate(nullptr);
    view.reset();
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_EQ(answers->size(), 6);
    EXPECT_EQ(loads.failures.size(), 1);
}

// The engine ends the load that the process's end cuts short too; the delegate hears of one failure.
TEST(WebViewScripts, APageWhoseProcessEndsWhileItNavigatesIsOneFailedLoad)
{
    Loads loads;
    const QUrl next = webUrl(QStringLiteral("/test-cards/card.html?igjen"));
    bool engineEndedLoad = false;
    WebView view;
    view.setDelegate(&loads);
    view.loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished == 1; }, 20000)) << loads.failures.join(' ').toStdString();
    QObject::connect(view.engineView()->page(), &QWebEnginePage::loadingChanged, &view, [&](const QWebEngineLoadingInfo &info) {
        if (info.url() == next && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            engineEndedLoad = true;
    });
    view.evaluateJavaScript(QStringLiteral("location.href = '%1'; while (true) {}").arg(next.toString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isLoading(); }, 10000));
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineEndedLoad && !loads.failures.isEmpty(); }, 10000));
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(loads.failures.size(), 1) << loads.failures.join(" | ").toStdString();
    EXPECT_EQ(loads.finished, 1);
    view.setDelegate(nullptr);
}

// A load the engine has under way when the page's process ends goes on in a process of its own
// (the engine starts one without being asked): the page it shows runs the scripts asked from then
// on, in both worlds. The sandbox holds the new page's answer until the end has been told, so the
// process ends while the load waits, however fast the machine.
TEST(WebViewScripts, APageThatLoadsInANewProcessAfterTheEndRunsItsScripts)
{
    Loads loads;
    const QString path = QStringLiteral("/test-cards/second.html");
    const QUrl other(QStringLiteral("https://valuta.solvarkin.test") + path);
    WebView view;
    view.setDelegate(&loads);
    view.loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished == 1; }, 20000)) << loads.failures.join(' ').toStdString();
    QWebEnginePage *page = view.engineView()->page();
    const qint64 ended = page->renderProcessPid();
    ASSERT_GT(ended, 0);

    ASSERT_TRUE(webtest::sandbox().holdAnswers(path));
    auto letGo = qScopeGuard([&] { webtest::sandbox().letAnswersGo(path); });
    view.loadRequest(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return webtest::arrivals(path) > 0; }, 20000)) << "the new page was never asked for";
    ASSERT_EQ(::kill(static_cast<pid_t>(ended), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.failures.isEmpty(); }, 20000)) << "the end of the process was not told";
    ASSERT_TRUE(webtest::sandbox().letAnswersGo(path));
    letGo.dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished == 2; }, 20000))
        << loads.finished << " loaded, failures: " << loads.failures.join(" | ").toStdString();
    ASSERT_EQ(loads.failures.size(), 1) << "the end of the process";
    ASSERT_EQ(view.url(), other);
    ASSERT_NE(page->renderProcessPid(), ended);
    EXPECT_FALSE(view.pageProcessEnded());
    const QVariant pageWorld = view.evaluateJavaScriptAndWait(QStringLiteral("document.title"));
    EXPECT_TRUE(pageWorld.isValid()) << "no result";
    EXPECT_EQ(pageWorld.toString().toStdString(), "Andre side");
    // The answer outlives the test, should it end early.
    auto appWorld = std::make_shared<std::optional<QVariant>>();
    view.evaluateAppScript(QStringLiteral("document.title"), [appWorld](const QVariant &result) { *appWorld = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWorld->has_value(); }, 10000));
    EXPECT_TRUE((*appWorld)->isValid()) << "no result";
    EXPECT_EQ((*appWorld)->toString().toStdString(), "Andre side");
    view.setDelegate(nullptr);
}
