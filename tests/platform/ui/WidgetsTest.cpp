/*
 * Exercises the smaller UI pieces one by one: text measuring, animation, date picking, opening
 * addresses, fonts, images and the drawn widgets. Results are checked through plain getters where
 * there are some, and otherwise by rendering a widget to an image and looking at its pixels.
 * Several parts are shared by the whole process, such as the text measurer, the animation switch
 * and the address handlers, so a test that replaces one puts it back before it ends. Completions
 * that arrive through the event loop are waited for with a time limit.
 */
#include <platform/bundle/Bundle.h>
#include <platform/ui/ActivityIndicator.h>
#include <platform/ui/Alpha.h>
#include <platform/ui/Animation.h>
#include <platform/ui/Button.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/FontRegistry.h>
#include <platform/ui/Image.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/Label.h>
#include <platform/ui/TextMeasurer.h>
#include <platform/ui/UrlOpener.h>

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A fixed size in pixels keeps the measured heights and the limits in the tests independent of the
// screen's resolution.
QFont bodyFont()
{
    QFont font;
    font.setPixelSize(15);
    return font;
}

class TallMeasurer : public platform::TextMeasurer {
public:
    // The same height whatever the text, so a label that answers 123 must have asked this
    // measurer.
    qreal height(const QString &, qreal, const QFont &, int) const override { return 123; }
};

// The box around every pixel that differs from the top-left corner's (the background).
QRect inkBounds(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    // Works only while nothing is drawn in that corner; the labels below leave it empty.
    const QRgb background = image.pixel(0, 0);
    // Uniting with a null rectangle gives the other one, so the first differing pixel starts the
    // box and a blank picture leaves it empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Receives addresses in place of the desktop. Qt calls the handler by the slot's name, so open()
// has to be a slot of a class with a meta-object, which is why the moc output is included at the
// end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(TextMeasurer, MeasuresWrappedTextAndCanBeReplaced)
{
    // Held across the replacements below: what shared() hands out keeps its measurer alive.
    const std::shared_ptr<const platform::TextMeasurer> measurer = platform::TextMeasurer::shared();
    const QFont font = bodyFont();
    // The height of one line, used below as the unit for the longer texts so that no exact pixel
    // count is needed.
    const qreal line = measurer->height(QStringLiteral("Hei"), 300, font);
    EXPECT_GT(line, 10);
    // An empty text takes no height, while a text with no width to go in still takes a line, as
    // checked further down.
    EXPECT_EQ(measurer->height(QString(), 300, font), 0);
    const QString sentence = QStringLiteral("Skaden skjedde på vei hjem fra jobb, i krysset ved Storgata og Torggata.");
    EXPECT_GT(measurer->height(sentence, 120, font), 3 * line);
    // A limit of two cuts the wrapped sentence to the height of two short lines.
    EXPECT_EQ(measurer->height(sentence, 120, font, 2), measurer->height(QStringLiteral("a\nb"), 120, font));
    // A word longer than the line breaks inside; 10 000 characters lay out too.
    EXPECT_GT(measurer->height(QString(80, QLatin1Char('W')), 100, font), 4 * line);
    EXPECT_GT(measurer->height(QString(10000, QLatin1Char('a')), 358, font), 50 * line);
    EXPECT_GT(measurer->height(QStringLiteral("x"), 0, font), 0) << "no width still takes a line";

    platform::Label label(sentence);
    label.setNumberOfLines(0);
    label.setFont(font);
    EXPECT_EQ(label.heightForWidth(120), measurer->height(sentence, 120, font));
    platform::TextMeasurer::setShared(std::make_shared<TallMeasurer>());
    // The same label gives the new height without being told of the change, so it must not hold on
    // to a height from the earlier measurer.
    EXPECT_EQ(label.heightForWidth(120), 123);
    // Null brings back the standard measurer, which later tests in the same process depend on.
    platform::TextMeasurer::setShared(nullptr);
    EXPECT_EQ(label.heightForWidth(120), measurer->height(sentence, 120, font));
}

// A layout handed in with line feeds (as a cell that reads line widths builds one) breaks at them:
// each line as wide as its own text, not the lines laid end to end.
TEST(TextMeasurer, ALineFeedEndsALineOfALayoutItBreaks)
{
    const QFont font = bodyFont();
    const QFontMetricsF metrics(font);
    QTextLayout layout(QStringLiteral("Støtfanger\nPanser"), font);
    // The last argument limits the lines, and zero means no limit. The layout keeps its lines
    // afterwards, so their widths can be read from it.
    const qreal height = platform::TextMeasurer::layoutLines(layout, 300, 0);
    // Both words would fit side by side within 300, so the second line comes from the line feed
    // and not from wrapping.
    ASSERT_EQ(layout.lineCount(), 2);
    EXPECT_NEAR(layout.lineAt(0).naturalTextWidth(), metrics.horizontalAdvance(QStringLiteral("Støtfanger")), 1);
    EXPECT_NEAR(layout.lineAt(1).naturalTextWidth(), metrics.horizontalAdvance(QStringLiteral("Panser")), 1);
    EXPECT_EQ(height, platform::TextMeasurer::shared()->height(QStringLiteral("Støtfanger\nPanser"), 300, font));
    // The height depends on the number of lines and not on their letters: two short lines are as
    // tall as these two words.
    EXPECT_EQ(height, platform::TextMeasurer::shared()->height(QStringLiteral("a\nb"), 300, font));
}

TEST(Animation, CompletionsSayWhetherTheAnimationRanToItsEnd)
{
    QWidget widget;
    widget.resize(100, 100);
    std::vector<bool> first, second;
    platform::Animation::animate(&widget, "pos", QPoint(50, 0), 0.3, platform::Animation::Curve::EaseInOut,
                                 [&](bool finished) { first.push_back(finished); });
    // Same widget and same property, so this animation takes over. The first one's completion runs
    // with false inside this very call.
    platform::Animation::animate(&widget, "pos", QPoint(0, 80), 0.3, platform::Animation::Curve::EaseOut,
                                 [&](bool finished) { second.push_back(finished); });
    EXPECT_EQ(first, std::vector<bool>{false}) << "taken over by the second";
    EXPECT_EQ(platform::Animation::runningCount(), 1);
    // Takes the running animation straight to its end value and runs its completion with true,
    // without the event loop.
    platform::Animation::finishAll();
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(widget.pos(), QPoint(0, 80));

    // Alpha: animated to 0 and back to 1, where the effect goes again.
    platform::Animation::animateAlpha(&widget, 0, 0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::Animation::runningCount() == 0; }, 5000));
    EXPECT_EQ(platform::alpha(&widget), 0);
    platform::Animation::animateAlpha(&widget, 1, 0.1);
    platform::Animation::finishAll();
    EXPECT_EQ(platform::alpha(&widget), 1);
    // Full opacity needs no graphics effect, so the widget is left without one.
    EXPECT_EQ(widget.graphicsEffect(), nullptr);

    // Turned off: the value is set at once, the completion comes on the next turn of the loop.
    platform::Animation::setEnabled(false);
    bool done = false;
    // The five seconds are not used: the position is there as soon as the call returns.
    platform::Animation::animate(&widget, "pos", QPoint(7, 7), 5, platform::Animation::Curve::Linear,
                                 [&](bool finished) { done = finished; });
    EXPECT_EQ(widget.pos(), QPoint(7, 7));
    EXPECT_FALSE(done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    platform::Animation::setEnabled(true);
}

TEST(DatePicker, KeepsItsValueBetweenTheBoundsInTheNorwegianCalendar)
{
    platform::DatePicker picker(platform::DatePicker::Mode::DateAndTime);
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));
    // The bounds are exactly a year apart, from 14 December 2025 to 14 December 2026, both at
    // 10:30.
    picker.setMinimumDate(now.addYears(-1));
    picker.setMaximumDate(now);
    picker.setDate(now.addDays(3));
    EXPECT_EQ(picker.date(), now) << "a date after the maximum becomes the maximum";
    picker.setDate(QDateTime(QDate(1990, 1, 1), QTime(8, 0)));
    // A date before the minimum becomes the minimum, time of day included, so 08:00 turns into
    // 10:30.
    EXPECT_EQ(picker.date(), now.addYears(-1));

    auto *calendar = picker.findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().name(), "nb_NO");
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    // The calendar knows whole days only, so it gets the date part of the bound.
    EXPECT_EQ(calendar->maximumDate(), now.date());

    // The customer picks a day: reported once, with the time kept.
    QDateTime reported;
    QObject::connect(&picker, &platform::DatePicker::valueChanged, [&](const QDateTime &date) { reported = date; });
    // Set on the inner calendar, as a click on a day would do. The calendar has no time of its
    // own, so the 10:30 comes from the value the picker already held.
    calendar->setSelectedDate(QDate(2026, 6, 1));
    EXPECT_EQ(reported, QDateTime(QDate(2026, 6, 1), QTime(10, 30)));
    // The picker's own locale writes the month, so the name is Norwegian whatever the machine is
    // set to.
    EXPECT_EQ(picker.locale().toString(reported, QStringLiteral("d. MMMM yyyy")), "1. juni 2026");
}

TEST(UrlOpener, OpensOnlyTheAllowedSchemes)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"tel://22334455", "tel:22334455"},
        {"tel://+47 22 33 44 55", "tel:+4722334455"},
        {"tel:+4722334455", "tel:+4722334455"},
        {"tel://02800", "tel:02800"},
        {"tel:+4722334455", "tel:+4722334455"},
        {"sms:+4790000000", "sms:+4790000000"},
        {"mailto:kundeservice@solvarkin.test", "mailto:kundeservice@solvarkin.test"},
        {"https://www.solvarkin.test/kort", "https://www.solvarkin.test/kort"},
        {"maps://?daddr=59.91,10.75", "geo:59.91,10.75"},
        {"maps://?q=Storgata%201", "geo:0,0?q=Storgata 1"},
        {"tel://2233;reboot", ""},
        {"tel://", ""},
        {"http://www.solvarkin.test", ""},
        {"https:///kort", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"comgooglemaps://?daddr=1,2", ""},
        {"app-settings:", ""},
        {"mailto:", ""},
        {"maps://", ""},
    };
    for (const auto &[url, desktop] : cases) {
        const QUrl address = platform::UrlOpener::url(url);
        EXPECT_EQ(platform::UrlOpener::desktopUrl(address).toString(), desktop) << url.toStdString();
        // The yes or no must agree with the translation: an address can be opened exactly when it
        // has a desktop form.
        EXPECT_EQ(platform::UrlOpener::canOpenUrl(address), !desktop.isEmpty()) << url.toStdString();
    }

    UrlCatcher catcher;
    // Sends tel addresses to the catcher, so the test sees what would be opened and starts no
    // program.
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &catcher, "open");
    // Empty until the completion has run, which tells "not answered yet" apart from an answer of
    // false.
    std::optional<bool> opened;
    platform::UrlOpener::openUrl(platform::UrlOpener::url(QStringLiteral("tel://22334455")), [&](bool ok) { opened = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("tel:22334455"))});
    opened.reset();
    // A refused address still gets its completion, with false, so a caller waiting for the answer
    // is not left hanging.
    platform::UrlOpener::openUrl(QUrl(QStringLiteral("file:///etc/passwd")), [&](bool ok) { opened = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_FALSE(*opened);
    // The catcher lives on the stack, so Qt must stop using it before the test returns.
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
}

// The app-settings address never reaches the desktop: it opens the settings page the app
// installed, and is refused while there is none.
TEST(UrlOpener, TheAppSettingsAddressOpensTheAppsOwnPage)
{
    const QUrl settings = platform::UrlOpener::url(QStringLiteral("app-settings:"));
    EXPECT_EQ(settings, platform::UrlOpener::appSettingsUrl());
    // No page has been installed yet, so the address is recognised but cannot be opened.
    EXPECT_FALSE(platform::UrlOpener::canOpenUrl(settings));
    std::optional<bool> opened;
    platform::UrlOpener::openUrl(settings, [&](bool ok) { opened = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_FALSE(*opened);

    int pages = 0;
    platform::UrlOpener::setAppSettingsOpener([&] { ++pages; });
    EXPECT_TRUE(platform::UrlOpener::canOpenUrl(settings));
    // Still without a desktop form although it can now be opened: this scheme is the exception to
    // the rule in the test above.
    EXPECT_TRUE(platform::UrlOpener::desktopUrl(settings).isEmpty());
    opened.reset();
    platform::UrlOpener::openUrl(settings, [&](bool ok) { opened = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(pages, 1);
    // The opener holds a reference to the local counter, so it has to go before the test returns.
    // An empty function removes it.
    platform::UrlOpener::setAppSettingsOpener({});
    EXPECT_FALSE(platform::UrlOpener::canOpenUrl(settings));
}

TEST(FontRegistry, FindsBundleFontsByFileAndPostScriptNameAndFallsBack)
{
    const platform::Bundle bundle(QStringLiteral("UiTest"));
    // One font file in the bundle, and the count stays the same when the bundle is registered a
    // second time.
    EXPECT_EQ(platform::FontRegistry::registerFonts(bundle), 1);
    EXPECT_EQ(platform::FontRegistry::registerFonts(bundle), 1) << "registered once";
    // The same font answers to two names: the file's, here without an extension, and its
    // PostScript name.
    EXPECT_TRUE(platform::FontRegistry::isRegistered(QStringLiteral("brand")));
    EXPECT_TRUE(platform::FontRegistry::isRegistered(QStringLiteral("DejaVuSans-Bold")));
    const QFont bold = platform::FontRegistry::font(QStringLiteral("DejaVuSans-Bold"), 17);
    EXPECT_EQ(QFontInfo(bold).family(), "DejaVu Sans");
    EXPECT_TRUE(QFontInfo(bold).bold());
    EXPECT_EQ(bold.pixelSize(), 17);

    // Nothing is registered under this name. The font that comes back still has the size and
    // weight asked for, so the layout stays close to what was meant.
    const QFont missing = platform::FontRegistry::font(QStringLiteral("SolvarkinBrownTT-Light"), 13, QFont::Light);
    EXPECT_EQ(missing.weight(), QFont::Light);
    EXPECT_EQ(missing.pixelSize(), 13);
    // A bundle that does not exist counts as one without fonts.
    EXPECT_EQ(platform::FontRegistry::registerFonts(platform::Bundle(QStringLiteral("NoSuchBundle"))), 0);
}

TEST(Widgets, ImagesByNameAndTheActivityIndicator)
{
    // A name with no file gives a null pixmap, so callers can test for it.
    EXPECT_TRUE(platform::Image::named(QStringLiteral("missing"), platform::Bundle(QStringLiteral("UiTest"))).isNull());
    const QPixmap badge = platform::Image::named(QStringLiteral("badge"), platform::Bundle(QStringLiteral("UiTest")));
    ASSERT_FALSE(badge.isNull());
    EXPECT_EQ(badge.devicePixelRatio(), 2) << "the @2x file, shown at half its pixels";

    platform::ActivityIndicator indicator;
    EXPECT_FALSE(indicator.isVisible());
    indicator.startAnimating();
    EXPECT_TRUE(indicator.isAnimating());
    EXPECT_TRUE(indicator.isVisible());
    indicator.stopAnimating();
    EXPECT_FALSE(indicator.isAnimating());
    EXPECT_FALSE(indicator.isVisible()) << "hidden when stopped";
}

// A design kit's look: its view in place of the spokes, started and stopped with the indicator,
// and a way out that the indicator waits for before it stops and hides.
TEST(Widgets, AStyledActivityIndicatorRunsItsViewAndStopsOnlyOnceItHasGone)
{
    platform::ActivityIndicator indicator;
    indicator.resize(100, 100);
    std::vector<bool> runs;
    auto *view = new QWidget;
    // The callback is told true on start and false on stop. The indicator becomes the view's
    // parent here and so deletes it along with itself.
    indicator.setAnimationView(view, [&runs](bool running) { runs.push_back(running); });
    int appearances = 0;
    std::function<void()> gone;
    indicator.setTransitions([&appearances] { ++appearances; },
                             [&gone](std::function<void()> done) { gone = std::move(done); });
    EXPECT_EQ(view->parentWidget(), &indicator);

    indicator.startAnimating();
    indicator.startAnimating(); // running: started once
    EXPECT_EQ(appearances, 1);
    EXPECT_EQ(runs, std::vector<bool>{true});
    EXPECT_TRUE(indicator.isVisible());
    // Qt would otherwise lay the view out on a later turn of the event loop, and its geometry
    // would not be set yet.
    indicator.layout()->activate();
    EXPECT_EQ(view->geometry(), indicator.rect());

    indicator.stopAnimating();
    // Filled in only when the way out is asked for, so this shows that stopping did ask.
    ASSERT_TRUE(gone);
    EXPECT_TRUE(indicator.isAnimating()) << "on its way out";
    indicator.startAnimating();
    EXPECT_EQ(appearances, 1) << "a start while going is ignored";
    EXPECT_TRUE(indicator.isVisible());
    gone();
    EXPECT_FALSE(indicator.isAnimating());
    EXPECT_FALSE(indicator.isVisible());
    // One true and one false: neither the repeated start nor the start on the way out reached the
    // view.
    EXPECT_EQ(runs, (std::vector<bool>{true, false}));

    // An indicator deleted on its way out is not touched when its way out ends.
    std::function<void()> late;
    {
        platform::ActivityIndicator going;
        // The empty first function means there is nothing to run when it appears. The second keeps
        // the ending, which then outlives the indicator.
        going.setTransitions({}, [&late](std::function<void()> done) { late = std::move(done); });
        going.startAnimating();
        going.stopAnimating();
    }
    ASSERT_TRUE(late);
    late();
}

// Left and right follow the text's direction unless absolute; top and bottom keep the text
// against that edge, where the label otherwise centres it.
TEST(Widgets, LabelAlignsByTheTextsDirectionAndKeepsToTheEdgeAskedFor)
{
    const QString leftToRight = QStringLiteral("Hei");
    // Hebrew, so its natural direction is right to left and "left" has to come out at the right
    // edge.
    const QString rightToLeft = QStringLiteral("שלום עולם");
    struct Case {
        const char *name;
        QString text;
        Qt::Alignment alignment;
        // Where the ink should end up: within 10 pixels of the left edge if true, of the right
        // edge if false.
        bool atLeft;
    };
    const Case cases[] = {
        {"natural, left to right", leftToRight, Qt::AlignLeft, true},
        {"natural, right to left", rightToLeft, Qt::AlignLeft, false},
        {"trailing, right to left", rightToLeft, Qt::AlignRight, true},
        {"absolute left, right to left", rightToLeft, Qt::AlignLeft | Qt::AlignAbsolute, true},
        {"absolute right, left to right", leftToRight, Qt::AlignRight | Qt::AlignAbsolute, false},
    };
    for (const Case &c : cases) {
        platform::Label label(c.text);
        label.setFont(bodyFont());
        label.setTextAlignment(c.alignment);
        // Far wider than the texts, so ink near one edge cannot be mistaken for ink near the
        // other.
        label.resize(300, 40);
        const QRect ink = inkBounds(label);
        // A blank picture has an empty box whose left is 0 and would pass the check for the left
        // edge.
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        if (c.atLeft)
            EXPECT_LT(ink.left(), 10) << c.name;
        else
            EXPECT_GT(ink.right(), 290) << c.name;
    }

    platform::Label label(leftToRight);
    label.setFont(bodyFont());
    label.resize(300, 100);
    const QRect centred = inkBounds(label);
    // In a label 100 high the ink of a 15 pixel font lies between 30 and 70 when centred, clear of
    // the limits of 10 and 90 used for the edges below.
    EXPECT_GT(centred.top(), 30);
    EXPECT_LT(centred.bottom(), 70);
    label.setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    EXPECT_LT(inkBounds(label).top(), 10);
    label.setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_GT(inkBounds(label).bottom(), 90);
}

TEST(Widgets, AOneLineLabelShrinksItsTextToFitDownToItsMinimumScale)
{
    QFont font;
    font.setPixelSize(20);
    platform::Label label(QStringLiteral("Byens Bilverksted og Karosseri"));
    label.setFont(font);
    label.resize(100, 30);
    EXPECT_EQ(label.drawnFont(), font) << "off unless asked for";
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    // The text would have to be smaller still to fit in 100, but the scale stops at 0.5 and 20
    // times 0.5 is 10.
    EXPECT_EQ(label.drawnFont().pixelSize(), 10) << "no smaller than half its size";
    label.resize(200, 30);
    const QFont fitted = label.drawnFont();
    EXPECT_LT(fitted.pixelSize(), 20);
    EXPECT_GT(fitted.pixelSize(), 10);
    // Twice the width lets the text fit before the minimum is reached, so the size lands between
    // 10 and 20.
    EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(label.text()), 200);
    EXPECT_EQ(label.font(), font) << "the label's own font stays";
    label.setText(QStringLiteral("Oslo"));
    EXPECT_EQ(label.drawnFont(), font) << "a text that fits keeps its size";
    label.setText(QStringLiteral("Byens Bilverksted og Karosseri"));
    // Zero lines means as many as needed, so there is no single line left to shrink.
    label.setNumberOfLines(0);
    EXPECT_EQ(label.drawnFont(), font) << "a label of many lines wraps instead";
}

TEST(Widgets, ImageViewShowsItsImageOrNothingAndCanRoundItsTopCorners)
{
    platform::ImageView view;
    view.setImage(QImage());
    EXPECT_FALSE(view.image().has_value()) << "a null image is none";
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));

    QImage red(200, 100, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.setDevicePixelRatio(2);
    view.setImage(red);
    ASSERT_TRUE(view.image().has_value());
    // 200 by 100 pixels at a ratio of 2 make 100 by 50.
    EXPECT_EQ(view.sizeHint(), QSize(100, 50)) << "in points";

    view.resize(100, 50);
    // Only the pixel in the very corner is sure to be cut away, so the checks look there, at the
    // middle of the top edge and at both bottom corners.
    view.setTopCornerRadius(12);
    const QImage shown = view.grab().toImage();
    const QRgb redPixel = QColor(Qt::red).rgb();
    EXPECT_NE(shown.pixel(0, 0), redPixel) << "top-left corner rounded off";
    EXPECT_NE(shown.pixel(99, 0), redPixel) << "top-right corner rounded off";
    EXPECT_EQ(shown.pixel(50, 0), redPixel);
    EXPECT_EQ(shown.pixel(0, 49), redPixel) << "bottom corners stay square";
    EXPECT_EQ(shown.pixel(99, 49), redPixel);

    // Takes the image away again, with the same result as the null image at the start.
    view.setImage(std::nullopt);
    EXPECT_FALSE(view.image().has_value());
}

TEST(Widgets, ButtonTitleColoursByStateAndAOneLineTitleThatShrinksToFit)
{
    platform::Button button(QStringLiteral("Ja"));
    using State = platform::Button::ControlState;
    EXPECT_EQ(button.titleColor(State::Normal), QColor(0x00, 0x7a, 0xff));
    EXPECT_EQ(button.titleColor(State::Highlighted), button.titleColor(State::Normal)) << "falls back to normal";
    // Disabled has a colour of its own from the start, unlike highlighted, which borrows the
    // normal one.
    EXPECT_TRUE(button.hasOwnTitleColor(State::Disabled));
    button.setTitleColor(Qt::red, State::Highlighted);
    EXPECT_EQ(button.titleColor(State::Highlighted), QColor(Qt::red));
    button.clearTitleColors();
    EXPECT_FALSE(button.hasOwnTitleColor(State::Disabled));
    // With no colours set the palette decides, for the disabled state too.
    EXPECT_EQ(button.titleColor(State::Disabled), button.palette().color(QPalette::ButtonText));

    QFont font;
    font.setPixelSize(20);
    button.setFont(font);
    button.setContentPadding(QMargins(16, 0, 16, 0));
    button.setMinimumContentHeight(50);
    button.setWrapsTitle(false);
    button.setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(button.sizeHint().height(), 50);
    // The narrowest the button may get is its padding alone, 16 and 16 make 32. The height is the
    // 50 asked for, since the padding adds nothing above or below.
    EXPECT_EQ(button.minimumSizeHint(), QSize(32, 50));
    button.resize(150, 50);
    EXPECT_EQ(button.titleFont(), font) << "a title that fits keeps its size";
    const QString longTitle = QStringLiteral("Ja, jeg vil gjerne at dere bestiller bilberging til meg");
    button.setText(longTitle);
    // Worked out from the button's present width, so the resize above has to come first.
    const QFont shrunk = button.titleFont();
    EXPECT_LT(shrunk.pixelSize(), 20);
    // The title may use what the padding leaves: 150 less 32 is 118.
    EXPECT_LE(QFontMetricsF(shrunk).horizontalAdvance(longTitle), 150 - 32);
    button.setAdjustsFontSizeToFitWidth(false);
    EXPECT_EQ(button.titleFont(), font) << "cut off instead";
}

#include "WidgetsTest.moc"
