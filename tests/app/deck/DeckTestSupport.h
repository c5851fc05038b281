#pragma once

#include <app/cards/Card.h>
#include <app/deck/CardCollectionViewController.h>
#include <app/deck/CardViewController.h>
#include <app/deck/DeckLaunchPresenter.h>

#include <platform/ui/NavigationController.h>
#include <platform/ui/Window.h>

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace decktest {

// What the card screens handed to the screens built elsewhere (the hooks), in order.
struct HookRecorder {
    HookRecorder();
    ~HookRecorder();
    QStringList calls;
    platform::ViewController *claimsHost = nullptr;
};

// The app's window with its navigation: the carousel at the root, the card transition installed
// and the launch's presenter on it, as the app puts them together (without the launch sequence).
struct DeckWindow {
    DeckWindow();
    ~DeckWindow();
    platform::Window window;
    platform::NavigationController *navigation = nullptr;
    svk::CardCollectionViewController *carousel = nullptr;
    std::shared_ptr<svk::DeckLaunchPresenter> presenter;

    // The top screen as a detail screen, or null.
    svk::CardViewController *topDetail() const;
    // Waits until no navigation transition runs and the top screen is `T`.
    template <class T>
    T *waitForTop() const;
    bool waitForTopDetailPage(int timeoutMs = 30000) const;
    bool waitForCardPage(int row, int timeoutMs = 30000) const;
};

// A test on the carousel of the bundled signed-out deck, against a clean back end: the window is
// made in SetUp, and it and the pages' bridge are let go after each test.
class CleanDeckTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<DeckWindow> deck;
};

// Holds the web engine's requests for one page (its path and query as in `url`) until released:
// the page's answer comes when the test says, from the sandbox. Made, released and let go on the
// main thread, one at a time; letting go releases what is still held.
class HeldPage {
public:
    explicit HeldPage(const QUrl &url);
    ~HeldPage();
    HeldPage(const HeldPage &) = delete;
    HeldPage &operator=(const HeldPage &) = delete;
    // Waits until the engine has asked for the page (and so does not answer it from its cache).
    bool waitUntilAsked(int timeoutMs = 30000) const;
    void release();
};

// Waits until `condition` holds, at most `timeoutMs`, with the event loop running all the while; the
// condition is looked at every 20 ms. For a wait while a web page loads: the web engine's browser
// side runs its tasks on the main thread, each pass of the event loop those it finds posted (what
// they post waits for the next pass), and every request of a page passes through them.
// QTest::qWaitFor runs one pass and then sleeps 10 ms, so a page takes seconds to load instead of a
// fraction of one, and the pages that load beside it (the carousel's, which load again as it shows)
// share those passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// Evaluates `script` in `view` and waits for the result.
QVariant evaluate(platform::web::WebView *view, const QString &script);
// Clicks the element with `id` on the detail screen's page by script.
void click(svk::CardViewController *detail, const QString &id);
// Waits until the page in `view` has run its own script (kort.js).
bool pageReady(platform::web::WebView *view);

// The bundled signed-out deck, as the card store starts with it.
svk::CardList bundledDeck();

} // namespace decktest
