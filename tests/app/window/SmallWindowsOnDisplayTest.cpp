// The app's small windows on a real X display, where the desktop's window manager places and stacks
// windows: the launch's location question and the settings page open over the app's window, centred
// on it, and stay over it when a later start brings the app to the front, on a display without a
// window manager and on one with a window manager (openbox, which the test starts on its display).
// Screenshots of the whole display go to screenshots/ in this folder of the build.
#include <app/deck/DeckLaunchPresenter.h>
#include <app/window/AppSettingsWindow.h>
#include <app/window/MainWindow.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/ui/Alert.h>
#include <platform/ui/BringToFront.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/UrlOpener.h>
#include <platform/ui/ViewController.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace smallwindowsondisplaytest {

constexpr int kWaitMs = 10000;

xcb_connection_t *display() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(display())).data->root; }

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

// Where the display shows the window's contents, as the X server tells it (not the toolkit's idea
// of it); none while the window is not on screen. A window manager places a window before it maps
// it, so a window on screen is where the window manager put it.
std::optional<QRect> shownAt(QWidget *window)
{
    xcb_connection_t *connection = display();
    const auto id = xcb_window_t(window->winId());
    const auto attributes = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const auto origin = owned(xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, rootWindow(), 0, 0), nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!origin || !geometry)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Whether a window manager runs on the display (it owns the selection of the screen's windows).
bool windowManagerRuns()
{
    static constexpr char kSelection[] = "WM_S0";
    xcb_connection_t *connection = display();
    const auto atom = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(kSelection)), kSelection), nullptr));
    if (!atom)
        return false;
    const auto owner = owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

// Whether a window manager has taken the window in hand (it marks the windows it manages).
bool managed(QWidget *window)
{
    static constexpr char kState[] = "WM_STATE";
    xcb_connection_t *connection = display();
    const auto atom = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(kState)), kState), nullptr));
    if (!atom)
        return false;
    const auto state = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr));
    return state && state->type != XCB_NONE;
}

// The window manager the test starts on its display and ends when it is done.
class WindowManager {
public:
    // Starts it, and returns once it manages the windows that open: a window that maps while it
    // is still starting up may be left alone, so a probe window opens again until one is managed.
    bool start(const QByteArray &configuration)
    {
        QFile file(m_folder.filePath(QStringLiteral("rc.xml")));
        if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
            return false;
        file.close();
        m_process.setProgram(QStringLiteral("openbox"));
        m_process.setArguments({QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), file.fileName()});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(kWaitMs) || !QTest::qWaitFor(windowManagerRuns, kWaitMs))
            return false;
        QWidget probe;
        probe.resize(40, 40);
        QElapsedTimer sinceShown;
        return QTest::qWaitFor(
            [&] {
                if (managed(&probe))
                    return true;
                if (!sinceShown.isValid() || sinceShown.hasExpired(500)) {
                    probe.hide();
                    probe.show();
                    sinceShown.start();
                }
                return false;
            },
            kWaitMs);
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The window manager's own placement (centred on the screen, where a window does not ask for a
// place of its own), and one that puts every window but the app's in the screen's top-left corner
// whatever the window asks for.
const QByteArray kOwnPlacement = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><placement><policy>Smart</policy><center>yes</center></placement></openbox_config>
)";
const QByteArray kForcedPlacement = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><applications>
<application class="*"><position force="yes"><x>0</x><y>0</y></position></application>
<application title="Solvarkin"><position force="no"><x>center</x><y>center</y></position></application>
</applications></openbox_config>
)";

struct Desktop {
    const char *name;
    std::optional<QByteArray> windowManager;
};

// A bare display and one with a window manager that places windows as it likes.
const Desktop kDesktops[] = {
    {"without-window-manager", std::nullopt},
    {"with-window-manager", kOwnPlacement},
};

// The app's window as the app makes it: a navigation stack of one screen, the settings page's
// address installed over it.
class AppWindow : public svk::MainWindow {
public:
    AppWindow()
    {
        auto navigation = std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>());
        stack = navigation.get();
        setRootViewController(std::move(navigation));
        svk::AppSettingsWindow::install(platform::UserDefaults::standard(), this);
    }

    platform::NavigationController *stack = nullptr;
};

// Shows `window` over the app's window: its contents centred on the app's window's contents (the
// window manager gives both the same frame), to the pixel that halving leaves.
::testing::AssertionResult centredOver(QWidget *window, QWidget *app)
{
    std::optional<QRect> shown;
    std::optional<QRect> under;
    const bool centred = QTest::qWaitFor(
        [&] {
            shown = shownAt(window);
            under = shownAt(app);
            if (!shown || !under)
                return false;
            const QPoint offset = shown->center() - under->center();
            return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
        },
        kWaitMs);
    if (centred)
        return ::testing::AssertionSuccess();
    const auto text = [](const std::optional<QRect> &rect) {
        return rect ? QStringLiteral("%1x%2 at (%3,%4)").arg(rect->width()).arg(rect->height()).arg(rect->x()).arg(rect->y())
                    : QStringLiteral("not on screen");
    };
    return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " shows " << qPrintable(text(shown))
                                         << ", the app's window " << qPrintable(text(under));
}

// The window that holds `window` among the root window's children: the window itself without a
// window manager, the frame the window manager put it in with one.
xcb_window_t onRoot(QWidget *window)
{
    xcb_connection_t *connection = display();
    xcb_window_t id = xcb_window_t(window->winId());
    for (;;) {
        const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
        if (!tree || tree->parent == XCB_NONE || tree->parent == rootWindow())
            return id;
        id = tree->parent;
    }
}

// Where the display shows `window` with the frame a window manager put around it.
std::optional<QRect> framedAt(QWidget *window)
{
    xcb_connection_t *connection = display();
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, onRoot(window)), nullptr));
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

// Whether the display shows `window` as it draws itself (a window shows what lay beneath it until
// its first paint), where no window lies `over` it.
bool shownAsDrawn(QWidget *window, QWidget *over = nullptr)
{
    const std::optional<QRect> place = shownAt(window);
    if (!place)
        return false;
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, place->x(), place->y(), place->width(), place->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (drawn.isNull() || shown.size() != drawn.size())
        return false;
    const std::optional<QRect> covered = over ? framedAt(over) : std::nullopt;
    if (!covered)
        return shown == drawn;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!covered->contains(place->topLeft() + QPoint(x, y)) && shown.pixel(x, y) != drawn.pixel(x, y))
                return false;
        }
    }
    return true;
}

// A picture of the whole display once it shows `window` as drawn, and the window `under` it, if
// any, as drawn around it.
void saveDisplay(QWidget *window, const QString &name, QWidget *under = nullptr)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAsDrawn(window) && (!under || shownAsDrawn(under, window)); }, kWaitMs))
        << qPrintable(name);
    const QString folder = QStringLiteral(SVK_UI_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

QMessageBox *shownQuestion(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == title)
            return box;
    }
    return nullptr;
}

QMessageBox *locationQuestion() { return shownQuestion(QString::fromUtf8(svk::DeckLaunchPresenter::LOCATION_QUESTION_TITLE)); }

// The launch asks whether the app may use the location, then the customer opens the settings page
// (as the framework's "Gå til innstillinger" does): each opens over the app's window, centred on
// it, also when the customer has moved the app's window, and the app's window stays where it was.
TEST(SmallWindowsOnDisplay, TheLocationQuestionAndTheSettingsOpenCentredOnTheAppsWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const Desktop desktops[] = {
        {"without-window-manager", std::nullopt},
        {"with-window-manager", kOwnPlacement},
        {"with-window-manager-placing-in-the-corner", kForcedPlacement},
    };
    for (const Desktop &desktopOf : desktops) {
        SCOPED_TRACE(desktopOf.name);
        const QString desktop = QString::fromLatin1(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }

        AppWindow app;
        platform::NavigationController *stack = app.stack;
        svk::DeckLaunchPresenter launch(stack);
        std::optional<bool> answer;
        // The launch shows the app's window and asks at once, before the desktop has placed it.
        app.show();
        launch.askLocationPermission([&](bool granted) { answer = granted; });
        ASSERT_TRUE(QTest::qWaitFor([] { return locationQuestion() != nullptr; }, kWaitMs));
        QMessageBox *question = locationQuestion();
        EXPECT_TRUE(centredOver(question, &app));
        saveDisplay(question, desktop + QStringLiteral("-location-question"));
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == QStringLiteral("Ikke tillat"))
                button->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));

        // The customer moves the app's window, then opens the settings.
        const QRect opened = *shownAt(&app);
        app.move(app.pos() + QPoint(opened.x() > 300 ? -300 : 300, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app) && shownAt(&app)->topLeft() != opened.topLeft(); }, kWaitMs));
        const QRect appShown = *shownAt(&app);
        platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        EXPECT_TRUE(centredOver(svk::AppSettingsWindow::shown(), &app));
        saveDisplay(svk::AppSettingsWindow::shown(), desktop + QStringLiteral("-settings"));
        EXPECT_EQ(shownAt(&app), appShown);

        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

// Whether the display stacks `windows` in this order from the bottom up (others may lie between),
// as the X server stacks the root window's children.
::testing::AssertionResult stackedFromTheBottomUp(const std::vector<QWidget *> &windows)
{
    std::vector<xcb_window_t> stacking;
    const bool stacked = QTest::qWaitFor(
        [&] {
            xcb_connection_t *connection = display();
            const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, rootWindow()), nullptr));
            if (!tree)
                return false;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            stacking.assign(children, children + xcb_query_tree_children_length(tree.get()));
            auto below = stacking.begin();
            for (QWidget *window : windows) {
                const auto at = std::find(below, stacking.end(), onRoot(window));
                if (at == stacking.end())
                    return false;
                below = at;
            }
            return true;
        },
        kWaitMs);
    if (stacked)
        return ::testing::AssertionSuccess();
    QStringList shown;
    for (xcb_window_t id : stacking) {
        for (QWidget *window : windows) {
            if (onRoot(window) == id)
                shown.append(window->windowTitle());
        }
    }
    return ::testing::AssertionFailure() << "the display stacks from the bottom up: " << qPrintable(shown.join(QStringLiteral(", ")));
}

// The one of `windows` that the display shows at `point` on top, which a tap there reaches.
QWidget *windowAt(const QPoint &point, const std::vector<QWidget *> &windows)
{
    xcb_connection_t *connection = display();
    const auto at = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, rootWindow(), rootWindow(), int16_t(point.x()), int16_t(point.y())), nullptr));
    for (QWidget *window : windows) {
        if (at && onRoot(window) == at->child)
            return window;
    }
    return nullptr;
}

// The one of `windows` that has the display's input focus, which a key pressed goes to.
QWidget *focusedWindow(const std::vector<QWidget *> &windows)
{
    xcb_connection_t *connection = display();
    const auto focus = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (QWidget *window : windows) {
        if (focus && xcb_window_t(window->winId()) == focus->focus)
            return window;
    }
    return nullptr;
}

QString title(const QWidget *window) { return window ? window->windowTitle() : QStringLiteral("no window of the app's"); }

// A screen that asks as its view loads, as the car chat asks for the location; "Instillinger" opens
// the settings page, as the framework's does.
class AskingScreen : public platform::ViewController {
public:
    void viewDidLoad() override
    {
        platform::Alert alert(QStringLiteral("Tilgang til din lokasjon"),
                              QStringLiteral("For å hjelpe deg best mulig trenger vi tilgang til posisjonen din."));
        alert.addAction({QStringLiteral("Instillinger"), platform::Alert::ActionStyle::Default,
                         [] { platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl()); }});
        alert.addAction({QStringLiteral("Avbryt"), platform::Alert::ActionStyle::Default, {}});
        alert.present(this);
    }
};

// What is open over the app's window when a later start brings the app to the front, and how the
// customer closes it then.
struct OpenOverTheApp {
    const char *name;
    // The question on top, or none: the settings page is.
    const char *question;
    // The button that closes what is on top (for a question, its "no").
    const char *button;
    // The customer taps the button, or presses Escape.
    bool tapped;
    std::function<void(svk::DeckLaunchPresenter &, platform::NavigationController &)> open;
};

// What is on top of the app's window, open.
QWidget *openOnTop(const OpenOverTheApp &opening)
{
    if (opening.question)
        return shownQuestion(QString::fromUtf8(opening.question));
    return svk::AppSettingsWindow::shown();
}

// The app's window lies under another program's window, with a question or its settings page open
// over it: a later start brings it to the front, and what was open over it is over it again, where a
// tap and a key reach it, on a display without a window manager and on one with a window manager.
TEST(SmallWindowsOnDisplay, ALaterStartBringsTheAppToTheFrontWithWhatIsOpenOverItOnTop)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const OpenOverTheApp openings[] = {
        {"launch-location-question", svk::DeckLaunchPresenter::LOCATION_QUESTION_TITLE, "Ikke tillat", false,
         [](svk::DeckLaunchPresenter &launch, auto &) { launch.askLocationPermission([](bool) {}); }},
        {"logout-alert", "Du er nå logget ut", "Lukk", true,
         [](svk::DeckLaunchPresenter &launch, auto &) {
             launch.showAlert(QString::fromUtf8("Du er nå logget ut"), std::nullopt, QStringLiteral("Lukk"));
         }},
        {"screens-location-question", "Tilgang til din lokasjon", "Avbryt", true,
         [](auto &, platform::NavigationController &stack) { stack.pushViewController(std::make_unique<AskingScreen>(), false); }},
        {"settings", nullptr, "Ferdig", true,
         [](auto &, auto &) { platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl()); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const OpenOverTheApp &opening : openings) {
            SCOPED_TRACE(opening.name);
            AppWindow app;
            platform::NavigationController *stack = app.stack;
            svk::DeckLaunchPresenter launch(stack);
            app.show();
            opening.open(launch, *stack);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openOnTop(opening) != nullptr; }, kWaitMs));
            const QPointer<QWidget> top = openOnTop(opening);
            ASSERT_TRUE(centredOver(top, &app));
            // It has the keys, as the display and the toolkit agree.
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({top}) == top && top->isActiveWindow(); }, kWaitMs));

            // Another program's window covers the app and has the keys.
            QWidget other;
            other.setWindowTitle(QStringLiteral("Et annet program"));
            other.setAutoFillBackground(true);
            QPalette palette = other.palette();
            palette.setColor(QPalette::Window, Qt::darkCyan);
            other.setPalette(palette);
            other.setGeometry(QGuiApplication::primaryScreen()->geometry());
            other.show();
            other.raise();
            other.activateWindow();
            const std::vector<QWidget *> windows{&other, &app, top};
            ASSERT_TRUE(stackedFromTheBottomUp({&app, top, &other}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow(windows) == &other && other.isActiveWindow(); }, kWaitMs));

            // A later start hands over.
            platform::bringToFront(&app);
            EXPECT_TRUE(stackedFromTheBottomUp(windows));
            saveDisplay(top, QString::fromLatin1(desktopOf.name) + QStringLiteral("-brought-to-front-") + QString::fromLatin1(opening.name),
                        &app);
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : top->findChildren<QAbstractButton *>()) {
                if (candidate->isVisible() && candidate->text() == QString::fromUtf8(opening.button))
                    button = candidate;
            }
            ASSERT_NE(button, nullptr);
            const std::optional<QRect> topShown = shownAt(top);
            ASSERT_TRUE(topShown.has_value());
            const QPoint onButton = topShown->topLeft() + button->mapTo(top, button->rect().center());
            QWidget *tapped = windowAt(onButton, windows);
            EXPECT_TRUE(tapped == top) << "a tap on " << opening.button << " reaches " << qPrintable(title(tapped));
            EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow(windows) == top; }, kWaitMs))
                << "the keys go to " << qPrintable(title(focusedWindow(windows)));
            // The customer closes it, as the display delivers a tap or a key.
            if (opening.tapped && tapped) {
                QTest::mouseClick(tapped->windowHandle(), Qt::LeftButton, {}, onButton - shownAt(tapped)->topLeft());
            } else if (QWidget *focused = focusedWindow(windows); !opening.tapped && focused) {
                QTest::keyClick(focused->windowHandle(), Qt::Key_Escape);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !top || !top->isVisible(); }, kWaitMs)) << "it stays open";

            delete svk::AppSettingsWindow::shown();
            platform::UrlOpener::setAppSettingsOpener({});
        }
    }
}

} // namespace smallwindowsondisplaytest

namespace smallwindowsondisplaytest {

void clickedIntoByTheCustomer(QWidget *window);

// Whether the display shows `window` as it draws itself and that drawing is more than one colour
// (a window the display never got a picture of shows all black, as does a blank grab).
::testing::AssertionResult drawnWhole(QWidget *window)
{
    if (!QTest::qWaitFor([&] { return shownAsDrawn(window); }, kWaitMs))
        return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " is not shown as it draws itself";
    const std::optional<QRect> place = shownAt(window);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, place->x(), place->y(), place->width(), place->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> colours;
    for (int y = 0; y < shown.height() && colours.size() < 3; ++y) {
        for (int x = 0; x < shown.width() && colours.size() < 3; ++x) {
            if (std::find(colours.begin(), colours.end(), shown.pixel(x, y)) == colours.end())
                colours.push_back(shown.pixel(x, y));
        }
    }
    if (colours.size() < 3)
        return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " shows " << colours.size() << " colour(s)";
    return ::testing::AssertionSuccess();
}

// A screen asks for the location and the customer taps "Instillinger": the settings page opens over
// the app's window. The customer goes back in the app's window and opens the screen again, which
// asks again while the settings page is open: the question draws whole.
TEST(SmallWindowsOnDisplay, AQuestionOpenedWhileTheSettingsAreOpenDrawsWhole)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const QString asks = QStringLiteral("Tilgang til din lokasjon");
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        AppWindow app;
        platform::NavigationController *stack = app.stack;
        app.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));

        stack->pushViewController(std::make_unique<AskingScreen>(), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) != nullptr; }, kWaitMs));
        QMessageBox *first = shownQuestion(asks);
        EXPECT_TRUE(drawnWhole(first));
        QAbstractButton *settings = nullptr;
        for (QAbstractButton *button : first->buttons()) {
            if (button->text() == QStringLiteral("Instillinger"))
                settings = button;
        }
        ASSERT_NE(settings, nullptr);
        QTest::mouseClick(first->windowHandle(), Qt::LeftButton, {}, settings->mapTo(first, settings->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        ASSERT_TRUE(centredOver(svk::AppSettingsWindow::shown(), &app));

        clickedIntoByTheCustomer(&app);
        stack->popViewController(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) == nullptr && stack->viewControllers().size() == 1; }, kWaitMs));
        stack->pushViewController(std::make_unique<AskingScreen>(), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) != nullptr; }, kWaitMs));
        QMessageBox *question = shownQuestion(asks);
        EXPECT_TRUE(drawnWhole(question));
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(SVK_UI_SCREENSHOT_DIR) + u'/'
                                                              + QString::fromLatin1(desktopOf.name)
                                                              + QStringLiteral("-question-over-settings.png"));
        delete question;
        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

} // namespace smallwindowsondisplaytest

namespace smallwindowsondisplaytest {

// What a click of the customer's into `window` does on the display. A window manager brings the
// window to the front with the keys, as the user asked for it (as when it is picked in a task list).
// Without one the click moves no window: the toolkit asks for the keys for it, and has the click.
void clickedIntoByTheCustomer(QWidget *window)
{
    if (!windowManagerRuns()) {
        window->windowHandle()->requestActivate();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() - 20));
        return;
    }
    static constexpr char kActive[] = "_NET_ACTIVE_WINDOW";
    xcb_connection_t *connection = display();
    const auto atom = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(kActive)), kActive), nullptr));
    ASSERT_TRUE(atom);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom->atom;
    message.data.data32[0] = 2; // asked for by the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// While the settings page is open, the customer clicks into the app's window: the page stays over
// it, where a tap reaches it. A screen then asks a question, and another program's window covers
// the app: a later start brings the app, its settings page and the question to the front together.
TEST(SmallWindowsOnDisplay, TheSettingsStayOverTheAppsWindowWhateverTheCustomerClicks)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        AppWindow app;
        platform::NavigationController *stack = app.stack;
        app.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
        platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        QWidget *settings = svk::AppSettingsWindow::shown();
        ASSERT_TRUE(centredOver(settings, &app));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({settings}) == settings; }, kWaitMs));

        clickedIntoByTheCustomer(&app);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.isActiveWindow(); }, kWaitMs)) << "the click went nowhere";
        EXPECT_TRUE(stackedFromTheBottomUp({&app, settings}));
        const QPoint onSettings = shownAt(settings)->center();
        EXPECT_TRUE(windowAt(onSettings, {&app, settings}) == settings)
            << "a tap on the settings page reaches " << qPrintable(title(windowAt(onSettings, {&app, settings})));

        stack->pushViewController(std::make_unique<AskingScreen>(), false);
        ASSERT_TRUE(QTest::qWaitFor([] { return shownQuestion(QStringLiteral("Tilgang til din lokasjon")) != nullptr; }, kWaitMs));
        QWidget *question = shownQuestion(QStringLiteral("Tilgang til din lokasjon"));
        // The customer goes to another program's window, which covers the app.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Et annet program"));
        other.setGeometry(QGuiApplication::primaryScreen()->geometry());
        other.show();
        other.raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&other).has_value() && (!windowManagerRuns() || managed(&other)); }, kWaitMs));
        clickedIntoByTheCustomer(&other);
        ASSERT_TRUE(stackedFromTheBottomUp({&app, &other}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&other}) == &other; }, kWaitMs));

        platform::bringToFront(&app);
        EXPECT_TRUE(stackedFromTheBottomUp({&other, &app, settings, question}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow({question}) == question; }, kWaitMs));
        saveDisplay(question, QString::fromLatin1(desktopOf.name) + QStringLiteral("-brought-to-front-with-settings-and-question"),
                    settings);

        delete question;
        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

// A small window closes as the customer closes it, by a key or a tap: the keyboard goes back to the
// window under it, the app's, where the next key lands.
TEST(SmallWindowsOnDisplay, ClosingASmallWindowGivesTheKeyboardBackToTheWindowUnderIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const OpenOverTheApp openings[] = {
        {"logout-alert", "Du er nå logget ut", "Lukk", false,
         [](svk::DeckLaunchPresenter &launch, auto &) {
             launch.showAlert(QString::fromUtf8("Du er nå logget ut"), std::nullopt, QStringLiteral("Lukk"));
         }},
        {"screens-location-question", "Tilgang til din lokasjon", "Avbryt", true,
         [](auto &, platform::NavigationController &stack) { stack.pushViewController(std::make_unique<AskingScreen>(), false); }},
        {"settings", nullptr, "Ferdig", true,
         [](auto &, auto &) { platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl()); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const OpenOverTheApp &opening : openings) {
            SCOPED_TRACE(opening.name);
            AppWindow app;
            platform::NavigationController *stack = app.stack;
            svk::DeckLaunchPresenter launch(stack);
            app.show();
            app.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&app}) == &app; }, kWaitMs));
            opening.open(launch, *stack);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openOnTop(opening) != nullptr; }, kWaitMs));
            const QPointer<QWidget> top = openOnTop(opening);
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({top}) == top && top->isActiveWindow(); }, kWaitMs));

            if (opening.tapped) {
                QAbstractButton *button = nullptr;
                for (QAbstractButton *candidate : top->findChildren<QAbstractButton *>()) {
                    if (candidate->isVisible() && candidate->text() == QString::fromUtf8(opening.button))
                        button = candidate;
                }
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
            } else {
                QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !top || !top->isVisible(); }, kWaitMs)) << "it stays open";
            EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&app}) == &app && app.isActiveWindow(); }, kWaitMs))
                << "the keys go to " << qPrintable(title(focusedWindow({&app}))) << ", the app's window is "
                << (app.isActiveWindow() ? "" : "not ") << "active";

            delete svk::AppSettingsWindow::shown();
            platform::UrlOpener::setAppSettingsOpener({});
        }
    }
}

} // namespace smallwindowsondisplaytest
