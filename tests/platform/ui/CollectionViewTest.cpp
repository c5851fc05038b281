#include <platform/ui/Animation.h>
#include <platform/ui/CollectionView.h>
#include <platform/ui/Label.h>
#include <platform/ui/Window.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <QtPrinters.h>

#include <map>

using platform::CollectionView;
using platform::IndexPath;

namespace {

class CardCell : public platform::CollectionViewCell {
public:
    static inline int made = 0;
    CardCell()
        : button(new QPushButton(this))
    {
        ++made;
        button->setGeometry(10, 10, 80, 30);
    }
    int card = -1;
    // A control on the card, named after it ("card 3").
    QPushButton *button;
};

// A deck of cards one page each; `pageWidthOffset` narrows the cards (and the pages) so that the
// neighbours show at the edges, as the card deck does.
class Deck : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    int count = 10;
    qreal pageWidthOffset = 0;
    std::vector<IndexPath> selected;
    int scrollingAnimationsEnded = 0;
    bool turnsPagesItself = false;
    std::vector<std::pair<qreal, qreal>> proposed; // (offset, proposed target) at each lift

    int collectionViewNumberOfItemsInSection(CollectionView *, int) override { return count; }
    platform::CollectionViewCell *collectionViewCellForItemAtIndexPath(CollectionView *view, const IndexPath &indexPath) override
    {
        auto *cell = static_cast<CardCell *>(view->dequeueReusableCell(QStringLiteral("Card"), indexPath));
        cell->card = indexPath.item();
        cell->button->setText(QStringLiteral("card %1").arg(indexPath.item()));
        return cell;
    }
    QSizeF collectionViewSizeForItemAtIndexPath(CollectionView *view, const IndexPath &) override
    {
        return {view->boundsSize().width() - pageWidthOffset, view->boundsSize().height()};
    }
    QMarginsF collectionViewInsetForSectionAtIndex(CollectionView *, int) override
    {
        return {pageWidthOffset / 2, 0, pageWidthOffset / 2, 0};
    }
    qreal collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView *, int) override { return 0; }
    void collectionViewDidSelectItemAtIndexPath(CollectionView *, const IndexPath &indexPath) override
    {
        selected.push_back(indexPath);
    }
    // The deck's own paging: the view stays where the finger left it and scrolls itself.
    void scrollViewWillEndDragging(platform::ScrollView *view, QPointF velocity, QPointF *target) override
    {
        proposed.emplace_back(view->contentOffset().x(), target->x());
        if (!turnsPagesItself)
            return;
        const qreal page = view->boundsSize().width() - pageWidthOffset;
        const qreal x = view->contentOffset().x();
        const qreal index = velocity.x() > 0 ? std::ceil(x / page) : std::floor(x / page);
        target->setX(x);
        view->setContentOffset(QPointF(index * page, target->y()), true);
    }
    void scrollViewDidEndScrollingAnimation(platform::ScrollView *) override { ++scrollingAnimationsEnded; }
};

struct Carousel {
    Deck deck;
    CollectionView view{platform::FlowLayout::ScrollDirection::Horizontal};

    explicit Carousel(qreal pageWidthOffset = 0)
    {
        deck.pageWidthOffset = pageWidthOffset;
        view.resize(390, 700);
        view.registerClass(QStringLiteral("Card"), [] { return new CardCell; });
        view.setPagingEnabled(true);
        view.setPageSize(QSizeF(-pageWidthOffset, 0));
        view.setDataSource(&deck);
        view.setDelegate(&deck);
        view.show();
    }
    std::vector<int> visible() const
    {
        std::vector<int> items;
        for (const IndexPath &indexPath : view.visibleIndexPaths())
            items.push_back(indexPath.item());
        return items;
    }
    // A drag across the view; `restMs` the time the finger rests before it lifts.
    void drag(int dx, int restMs = -1)
    {
        QWidget *target = view.viewport();
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mouseMove(target, QPoint(200 + dx / 2, 300));
        QTest::mouseMove(target, QPoint(200 + dx, 300));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(200 + dx, 300), restMs);
    }
};

} // namespace

TEST(CollectionView, PagesOfACarouselTurnAndReportTheNewPage)
{
    CardCell::made = 0;
    Carousel carousel;
    QSignalSpy pages(&carousel.view, &CollectionView::currentPageChanged);
    EXPECT_EQ(carousel.view.numberOfPages(), 10);
    EXPECT_EQ(carousel.visible(), std::vector<int>{0});

    carousel.view.scrollToPage(3, true);
    ASSERT_TRUE(pages.wait(5000));
    EXPECT_EQ(pages.takeFirst().at(0).toInt(), 3);
    EXPECT_EQ(carousel.view.currentPage(), 3);
    EXPECT_EQ(carousel.visible(), std::vector<int>{3});

    // Arrow keys and the wheel turn one page.
    carousel.view.setFocus();
    QTest::keyClick(&carousel.view, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel.view.currentPage() == 4 && !carousel.view.isScrollAnimating(); }, 5000));
    QTest::keyClick(&carousel.view, Qt::Key_Left);
    QTest::keyClick(&carousel.view, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel.view.currentPage() == 2 && !carousel.view.isScrollAnimating(); }, 5000));

    // A drag of a third of a page to the left comes to rest on the next page.
    carousel.drag(-130);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carousel.view.isScrollAnimating(); }, 5000));
    EXPECT_EQ(carousel.view.currentPage(), 3);
    EXPECT_DOUBLE_EQ(carousel.view.contentOffset().x(), 3 * 390);

    // Never past the ends.
    carousel.view.scrollToPage(9, false);
    QTest::keyClick(&carousel.view, Qt::Key_Right);
    platform::Animation::finishAll();
    EXPECT_EQ(carousel.view.currentPage(), 9);
    EXPECT_LE(CardCell::made, 3) << "the carousel reuses its cards";
}

TEST(CollectionView, NarrowPagesShowTheNeighboursAndTheDelegateCanTurnPagesItself)
{
    Carousel carousel(60);
    const qreal page = 390 - 60;
    EXPECT_EQ(carousel.view.frameForItem(IndexPath::forItem(1)), QRectF(30 + page, 0, page, 700));
    EXPECT_DOUBLE_EQ(carousel.view.maximumContentOffset().x(), 9 * page);
    EXPECT_EQ(carousel.visible(), (std::vector<int>{0, 1}));
    carousel.view.scrollToItem(IndexPath::forItem(4), CollectionView::ScrollPosition::CenteredHorizontally, false);
    EXPECT_EQ(carousel.visible(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(carousel.view.currentPage(), 4);

    carousel.deck.turnsPagesItself = true;
    carousel.drag(-100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel.deck.scrollingAnimationsEnded == 1; }, 5000));
    EXPECT_DOUBLE_EQ(carousel.view.contentOffset().x(), 5 * page);
    EXPECT_EQ(carousel.view.currentPage(), 5);
}

TEST(CollectionView, TapSelectsTheItemAndCellsHaveRowsOnlyOnScreen)
{
    Carousel carousel;
    auto *front = carousel.view.cellForItem(IndexPath::forItem(0));
    ASSERT_NE(front, nullptr);
    QTest::mouseClick(front, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(carousel.deck.selected, std::vector<IndexPath>{IndexPath::forItem(0)});
    EXPECT_EQ(carousel.view.indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath::forItem(0)});
    carousel.view.scrollToPage(5, false);
    EXPECT_EQ(carousel.view.cellForItem(IndexPath::forItem(0)), nullptr);
    const auto row = carousel.view.indexPathForCell(front);
    EXPECT_TRUE(!row || row->item() == 5);

    carousel.deck.count = 0;
    carousel.view.reloadData();
    EXPECT_TRUE(carousel.view.visibleIndexPaths().empty());
    EXPECT_EQ(carousel.view.numberOfPages(), 0);
}

// A view whose delegate turns the pages itself is told, when the finger lifts, where the drag
// would carry on to: where it stands after a rest, further on after a flick.
// The wheel and the keys still scroll by a page.
TEST(CollectionView, ADelegateThatTurnsPagesGetsTheDragsOwnTarget)
{
    Carousel carousel(60);
    carousel.view.setDelegateTurnsPages(true);
    const qreal page = 390 - 60;
    carousel.view.scrollToPage(2, false);

    carousel.drag(-100, 200);
    ASSERT_EQ(carousel.deck.proposed.size(), 1u);
    EXPECT_DOUBLE_EQ(carousel.deck.proposed[0].first, 2 * page + 100);
    EXPECT_DOUBLE_EQ(carousel.deck.proposed[0].second, 2 * page + 100) << "a rested finger carries no momentum";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carousel.view.isScrollAnimating(); }, 5000));

    carousel.view.scrollToPage(2, false);
    carousel.drag(-100);
    ASSERT_EQ(carousel.deck.proposed.size(), 2u);
    EXPECT_GT(carousel.deck.proposed[1].second, carousel.deck.proposed[1].first) << "a flick carries on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !carousel.view.isScrollAnimating(); }, 5000));

    carousel.view.scrollToPage(2, false);
    carousel.view.setFocus();
    QTest::keyClick(&carousel.view, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel.deck.scrollingAnimationsEnded == 1; }, 5000));
    EXPECT_DOUBLE_EQ(carousel.view.contentOffset().x(), 3 * page);
}

// A reload hands every item on screen the cell it had, whatever order the cells went back to the
// pool in; the cells stay where their items are.
TEST(CollectionView, AReloadKeepsEachItemInItsCell)
{
    Carousel carousel(60);
    carousel.view.scrollToItem(IndexPath::forItem(4), CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_EQ(carousel.visible(), (std::vector<int>{3, 4, 5}));
    std::map<int, platform::CollectionViewCell *> before;
    for (int item : {3, 4, 5})
        before[item] = carousel.view.cellForItem(IndexPath::forItem(item));
    const QRect front = before[4]->geometry();

    for (int reload = 0; reload < 2; ++reload) {
        carousel.view.reloadData();
        for (int item : {3, 4, 5}) {
            EXPECT_EQ(carousel.view.cellForItem(IndexPath::forItem(item)), before[item]) << item;
            EXPECT_EQ(static_cast<CardCell *>(before[item])->card, item);
        }
        EXPECT_EQ(before[4]->geometry(), front);
    }

    // Items that are new on screen take any free cell.
    carousel.view.scrollToItem(IndexPath::forItem(7), CollectionView::ScrollPosition::CenteredHorizontally, false);
    carousel.view.reloadData();
    EXPECT_EQ(carousel.visible(), (std::vector<int>{6, 7, 8}));
}

// The view's background is the colour set on it (its palette's background role, filled), white
// until then: it shows beside and between the cells, not covered by the area the cells scroll in.
TEST(CollectionView, AColourSetOnTheViewShowsBesideItsCells)
{
    Carousel carousel(60);
    const auto colourBeside = [&] { return carousel.view.grab().toImage().pixelColor(10, 300).name().toStdString(); };
    EXPECT_EQ(colourBeside(), "#ffffff");
    QPalette palette = carousel.view.palette();
    palette.setColor(carousel.view.backgroundRole(), QColor(0x12, 0x34, 0x56));
    carousel.view.setPalette(palette);
    carousel.view.setAutoFillBackground(true);
    EXPECT_EQ(colourBeside(), "#123456");
}

// In a carousel in the app's window the keys reach only the card in front: Tab and Backtab pass
// the neighbours at its edges by, a click into a neighbour's edge does not leave the keys there,
// and a card turned away hands them to the carousel, which hands them to the new card in front
// once the turn has come to rest, from where Tab reaches its control.
TEST(CollectionView, OnlyTheCardInFrontOfACarouselTakesKeys)
{
    platform::Window window;
    Carousel carousel(60);
    carousel.view.setParent(&window);
    carousel.view.setGeometry(0, 0, 390, 700);
    carousel.view.show();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    carousel.view.scrollToItem(IndexPath::forItem(4), CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_EQ(carousel.visible(), (std::vector<int>{3, 4, 5}));
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(window.windowHandle(), key);
        QWidget *focused = window.focusWidget();
        return focused ? focused->property("text").toString() : QString();
    };
    // The controls Tab and Backtab reach, in order of their names.
    const auto reachedByKeys = [&] {
        QStringList reached;
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int stop = 0; stop < 4; ++stop)
                reached.append(press(key));
        }
        reached.sort();
        reached.removeDuplicates();
        return reached;
    };
    EXPECT_EQ(reachedByKeys(), QStringList{QStringLiteral("card 4")});

    auto *right = static_cast<CardCell *>(carousel.view.cellForItem(IndexPath::forItem(5)));
    ASSERT_LT(right->mapTo(&window, right->button->geometry().topLeft()).x(), 390) << "the neighbour's control is off screen";
    QTest::mouseClick(right->button, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(window.focusWidget(), &window) << "the neighbour kept the keys";

    EXPECT_EQ(press(Qt::Key_Tab), QStringLiteral("card 4"));
    const QPointer<platform::CollectionViewCell> front = carousel.view.cellForItem(IndexPath::forItem(4));
    carousel.view.scrollToPage(5, true);
    // Turned by more than the half pixel a card may stand off its place and still be in front.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !front || front->x() <= -2; }, 5000));
    EXPECT_EQ(window.focusWidget(), &carousel.view) << "the card turning away kept the keys, or the carousel lost them";
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel.view.currentPage() == 5 && !carousel.view.isScrollAnimating(); }, 5000));
    EXPECT_EQ(window.focusWidget(), carousel.view.cellForItem(IndexPath::forItem(5))) << "the card in front has not the keys";
    EXPECT_EQ(reachedByKeys(), QStringList{QStringLiteral("card 5")});
}
