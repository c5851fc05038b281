// The app's small windows on a real X display, where the desktop's window manager places windows:
// the launch's location question and the settings page open over the app's window, centred on it,
// on a display without a window manager and on one with a window manager (openbox, which the test
// starts on its display). Screenshots of the whole display go to screenshots/ in this folder of the
// build.
#include <app/deck/DeckLaunchPresenter.h>
#include <app/window/AppSettingsWindow.h>
#include <app/window/MainWindow.h>

#include <platform/defaults/UserDefaults.h>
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
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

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

// Whether the display shows `window` as it draws itself (a window shows what lay beneath it until
// its first paint).
bool shownAsDrawn(QWidget *window)
{
    const std::optional<QRect> place = shownAt(window);
    if (!place)
        return false;
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, place->x(), place->y(), place->width(), place->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return !drawn.isNull() && shown == drawn;
}

// A picture of the whole display once it shows `window` as drawn.
void saveDisplay(QWidget *window, const QString &name)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAsDrawn(window); }, kWaitMs)) << qPrintable(name);
    const QString folder = QStringLiteral(SVK_UI_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

QMessageBox *locationQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == QString::fromUtf8(svk::DeckLaunchPresenter::LOCATION_QUESTION_TITLE))
            return box;
    }
    return nullptr;
}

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

        svk::MainWindow app;
        auto navigation = std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>());
        platform::NavigationController *stack = navigation.get();
        app.setRootViewController(std::move(navigation));
        svk::AppSettingsWindow::install(platform::UserDefaults::standard(), &app);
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

} // namespace smallwindowsondisplaytest
