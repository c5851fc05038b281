// Scripts run one after the other, in the order asked. A view that goes ends them: each caller
// hears "no result" later, in that order, and none from inside the view's destructor.
#include "WebBridgeEnvironment.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/webview/WebView.h>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::web::WebView;
using webtest::webUrl;

namespace {

struct Loads : WebView::Delegate {
    int finished = 0;
    QStringList failures;
    void didFinishLoad(WebView &, int) override { ++finished; }
    void didFailLoad(WebView &, const QString &error) override { failures.append(error); }
};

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
