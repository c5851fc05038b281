// A carousel as the card deck builds it (cards a page each, a page narrower than the view so that
// the neighbours' edges show, the login card first with its two BankID links), in the app's window
// on a real X display, without a window manager and with one (openbox): the customer turns it with
// the arrow keys and makes the window wider and narrower, and the card in front keeps the keys.
// Screenshots of the display go to screenshots/ in this folder of the build.
#include "DisplayTestSupport.h"

#include <platform/ui/CollectionView.h>
#include <platform/ui/Label.h>
#include <platform/ui/ViewController.h>

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace carouselondisplaytest {

using namespace displaytest;
using platform::CollectionView;
using platform::IndexPath;

constexpr qreal kPageWidthOffset = 60;
const QStringList kCards = {QStringLiteral("Logg inn"), QStringLiteral("Velkommen"), QStringLiteral("Reise"),
                            QStringLiteral("Bil"), QStringLiteral("Hus"), QStringLiteral("Kontakt")};

// A link on a card's page, as the login card's "Logg inn med BankID": Tab reaches it, and the keys
// it has no use for (the arrows) go on to the carousel around it, as a web page hands on the keys
// it leaves (a push button would take the arrows to move among buttons).
class Link : public QWidget {
public:
    Link() { setFocusPolicy(Qt::StrongFocus); }
    void setText(const QString &text)
    {
        setProperty("text", text);
        update();
    }
    QString text() const { return property("text").toString(); }
    QSize sizeHint() const override { return {200, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A card: its heading, and its links (the login card's two BankID links, another card's one).
class Card : public platform::CollectionViewCell {
public:
    Card()
        : heading(new platform::Label)
        , first(new Link)
        , second(new Link)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(heading);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch(1);
    }
    void configure(int item)
    {
        heading->setText(kCards.at(item));
        heading->setObjectName(QStringLiteral("heading ") + kCards.at(item));
        first->setText(item == 0 ? QStringLiteral("Logg inn med BankID") : QStringLiteral("Åpne ") + kCards.at(item));
        second->setText(QStringLiteral("Logg inn med BankID på mobil"));
        second->setVisible(item == 0);
    }
    QStringList controls() const
    {
        return second->isVisibleTo(const_cast<Card *>(this)) ? QStringList{first->text(), second->text()} : QStringList{first->text()};
    }

    platform::Label *heading;
    Link *first;
    Link *second;
};

// The deck's screen: the carousel fills it, the page a card's width, and a key's page turn is the
// screen's own (as the deck's, which turns drags by its own rule).
class Deck : public platform::ViewController, public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    void viewDidLoad() override
    {
        platform::ViewController::viewDidLoad();
        auto *layout = new QVBoxLayout(view());
        layout->setContentsMargins(0, 0, 0, 0);
        cards = new CollectionView(platform::FlowLayout::ScrollDirection::Horizontal);
        cards->setObjectName(QStringLiteral("cards"));
        cards->registerClass(QStringLiteral("Card"), [] { return new Card; });
        cards->setPagingEnabled(true);
        cards->setPageSize(QSizeF(-kPageWidthOffset, 0));
        cards->setDelegateTurnsPages(true);
        cards->setDataSource(this);
        cards->setDelegate(this);
        layout->addWidget(cards);
    }
    int collectionViewNumberOfItemsInSection(CollectionView *, int) override { return int(kCards.size()); }
    platform::CollectionViewCell *collectionViewCellForItemAtIndexPath(CollectionView *view, const IndexPath &indexPath) override
    {
        auto *card = static_cast<Card *>(view->dequeueReusableCell(QStringLiteral("Card"), indexPath));
        card->configure(indexPath.item());
        return card;
    }
    QSizeF collectionViewSizeForItemAtIndexPath(CollectionView *view, const IndexPath &) override
    {
        return {view->boundsSize().width() - kPageWidthOffset, view->boundsSize().height()};
    }
    QMarginsF collectionViewInsetForSectionAtIndex(CollectionView *, int) override
    {
        return {kPageWidthOffset / 2, 0, kPageWidthOffset / 2, 0};
    }
    qreal collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView *, int) override { return 0; }

    CollectionView *cards = nullptr;
};

// The app's window with the deck, on screen with the keys.
struct DeckOnScreen {
    DeckOnScreen()
        : app(std::make_unique<Deck>())
        , deck(static_cast<Deck *>(app.rootViewController()))
    {
        app.show();
        app.activateWindow();
    }
    bool ready()
    {
        return QTest::qWaitFor([&] { return shownAt(&app).has_value() && keyWindow() == &app && app.isActiveWindow(); }, kWaitMs)
               && windowManagerDone() && deck->cards && deck->cards->cellForItem(IndexPath::forItem(0));
    }
    Card *card(int item) const { return static_cast<Card *>(deck->cards->cellForItem(IndexPath::forItem(item))); }
    // The card the carousel stands on once no turn runs, or -1 while it stands between two: the
    // card wholly in view, at its place in the middle (within the half pixel a card may stand off).
    int inFront() const
    {
        if (!QTest::qWaitFor([&] { return !deck->cards->isScrollAnimating(); }, kWaitMs))
            return -1;
        const int page = deck->cards->currentPage();
        const Card *front = card(page);
        return front && std::abs(front->x() - kPageWidthOffset / 2) <= 1 ? page : -1;
    }
    // The card whose control or whose face has the app's keys, or -1.
    int withTheKeys() const
    {
        QWidget *focused = QApplication::focusWidget();
        for (int item = 0; item < kCards.size(); ++item) {
            Card *at = card(item);
            if (at && focused && (focused == at || at->isAncestorOf(focused)))
                return item;
        }
        return -1;
    }
    // Where four presses of Tab stop (twice round the login card's links), sorted: the texts of
    // the controls, or "the window itself".
    QStringList reachedByTab()
    {
        QStringList reached;
        for (int press = 0; press < 4; ++press) {
            keyPressedByTheCustomer(Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            const QString name = !focused || focused == &app ? QStringLiteral("the window itself") : focused->property("text").toString();
            if (!reached.contains(name))
                reached.append(name);
        }
        reached.sort();
        return reached;
    }

    AppWindow app;
    Deck *deck;
};

// Tab onto the login card's "Logg inn med BankID", then Right all the way and Left all the way
// back: each press turns one card, and the card in front has the keys once the turn has ended; back
// on the login card Tab goes round its BankID links.
TEST(CarouselOnDisplay, TheArrowKeysTurnTheCarouselCardByCardAndTheCardInFrontHasTheKeys)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const int last = int(kCards.size()) - 1;
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        DeckOnScreen screen;
        ASSERT_TRUE(screen.ready());
        ASSERT_EQ(screen.inFront(), 0);
        for (int press = 0; press < 4 && QApplication::focusWidget() != screen.card(0)->first; ++press)
            keyPressedByTheCustomer(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), screen.card(0)->first) << "Tab never reached \"Logg inn med BankID\"";

        // After each press: the card in front (-1 while the carousel stands between two) and the
        // card with the keys.
        std::vector<int> fronts, keyed, expected;
        for (int card = 1; card <= last; ++card) {
            keyPressedByTheCustomer(Qt::Key_Right);
            fronts.push_back(screen.inFront());
            keyed.push_back(screen.withTheKeys());
            expected.push_back(card);
        }
        const auto turned = std::count_if(fronts.begin(), fronts.end(), [&, at = 0](int front) mutable { return front == expected[at++]; });
        EXPECT_EQ(fronts, expected) << "Right turned " << turned << " of " << last;
        EXPECT_EQ(keyed, expected) << "the keys are not on the card in front";
        saveDisplay(&screen.app, QString::fromLatin1(desktopOf.name) + QStringLiteral("-carousel-turned-by-the-keys"));
        fronts.clear();
        keyed.clear();
        expected.clear();
        for (int card = last - 1; card >= 0; --card) {
            keyPressedByTheCustomer(Qt::Key_Left);
            fronts.push_back(screen.inFront());
            keyed.push_back(screen.withTheKeys());
            expected.push_back(card);
        }
        EXPECT_EQ(fronts, expected) << "Left did not turn back card by card";
        EXPECT_EQ(keyed, expected) << "the keys are not on the card in front";
        EXPECT_EQ(screen.reachedByTab(), screen.card(0)->controls()) << "Tab on the login card";
    }
}

// With "Velkommen" in front and its control with the keys, the customer makes the window wider
// and narrower: after each change the carousel stands on "Velkommen" (its heading where it was, the
// login card no more than an edge), Tab goes round "Velkommen"'s control alone, and Left still
// turns to the login card.
TEST(CarouselOnDisplay, AfterTheWindowIsResizedTheCarouselStandsOnItsCardWhichHasTheKeys)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        DeckOnScreen screen;
        ASSERT_TRUE(screen.ready());
        screen.deck->cards->scrollToPage(1, false);
        ASSERT_EQ(screen.inFront(), 1);
        const int headingAt = screen.card(1)->heading->mapTo(&screen.app, QPoint()).x();
        const QSize phone = screen.app.size();
        for (const int width : {500, 700, 450, phone.width()}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(screen.reachedByTab(), QStringList{QStringLiteral("Åpne Velkommen")}) << "before the change";
            ASSERT_TRUE(resizedByTheDesktop(&screen.app, QSize(width, phone.height())));
            ASSERT_TRUE(windowManagerDone());
            EXPECT_EQ(screen.inFront(), 1) << "the carousel stands off its card";
            if (Card *welcome = screen.card(1)) {
                EXPECT_EQ(welcome->heading->mapTo(&screen.app, QPoint()).x(), headingAt) << "\"Velkommen\"'s heading moved";
            }
            if (Card *login = screen.card(0)) {
                EXPECT_LE(login->mapTo(&screen.app, QPoint(login->width(), 0)).x(), kPageWidthOffset / 2 + 1)
                    << "more than the login card's edge shows";
            }
            EXPECT_EQ(screen.withTheKeys(), 1) << "no card has the keys";
            saveDisplay(&screen.app, QString::fromLatin1(desktopOf.name) + QStringLiteral("-carousel-resized-to-%1").arg(width));
            EXPECT_EQ(screen.reachedByTab(), QStringList{QStringLiteral("Åpne Velkommen")}) << "after the change";
        }
        keyPressedByTheCustomer(Qt::Key_Left);
        EXPECT_EQ(screen.inFront(), 0) << "Left did not turn to the login card";
        EXPECT_EQ(screen.withTheKeys(), 0) << "the keys are not on the login card";
    }
}

} // namespace carouselondisplaytest
