#pragma once
// The app's windows on a real X display of the test's own, without a window manager and with one
// (openbox, which a test starts on its display): where the display shows them, how it stacks them,
// which has the keys, and what a customer's click, key or close does there.
#include <app/window/AppSettingsWindow.h>
#include <app/window/MainWindow.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/ui/Alert.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/UrlOpener.h>
#include <platform/ui/ViewController.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace displaytest {

inline constexpr int kWaitMs = 30000;

inline xcb_connection_t *display() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

inline xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(display())).data->root; }

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

// Where the display shows the window's contents, as the X server tells it (not the toolkit's idea
// of it); none while the window is not on screen. A window manager places a window before it maps
// it, so a window on screen is where the window manager put it.
inline std::optional<QRect> shownAt(QWidget *window)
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
inline bool windowManagerRuns()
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
inline bool managed(QWidget *window)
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

// The atom of `name` on the display.
inline xcb_atom_t atomNamed(const char *name)
{
    xcb_connection_t *connection = display();
    const auto atom = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_NONE);
}

// Sends the window manager a request about `window`, as a task list or a window's frame does (a
// client message to the root window): `message` names it, `first` is its first datum (a source of
// 2: the user asked for it) and the second the time (now).
inline void askTheWindowManager(const char *message, xcb_window_t window, uint32_t first)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atomNamed(message);
    event.data.data32[0] = first;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = 0;
    xcb_send_event(display(), 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(display());
}

// Returns once the display has done what the app and the test asked of it so far, and the window
// manager, if one runs, has handled every request sent to it before (an activation, a close, a
// window to place and stack): it handles them in order, and answers a last request of the test's
// own (the frame a window it does not manage would get) by marking that window. The app's own
// answer to what the window manager did may still be on its way.
inline bool windowManagerDone()
{
    xcb_connection_t *connection = display();
    if (!windowManagerRuns()) {
        owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return true;
    }
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, rootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    askTheWindowManager("_NET_REQUEST_FRAME_EXTENTS", probe, 0);
    const xcb_atom_t extents = atomNamed("_NET_FRAME_EXTENTS");
    const bool done = QTest::qWaitFor(
        [&] {
            const auto property = owned(xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, probe, extents, XCB_GET_PROPERTY_TYPE_ANY, 0, 4), nullptr));
            return property && property->type != XCB_NONE;
        },
        kWaitMs);
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return done;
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
// place of its own), with its usual click into a window (which brings the window to the front with
// the keys), and one that puts every window but the app's in the screen's top-left corner whatever
// the window asks for.
inline const QByteArray kOwnPlacement = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><placement><policy>Smart</policy><center>yes</center></placement>
<mouse><context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context></mouse>
</openbox_config>
)";
inline const QByteArray kForcedPlacement = R"(<?xml version="1.0" encoding="UTF-8"?>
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
inline const Desktop kDesktops[] = {
    {"without-window-manager", std::nullopt},
    {"with-window-manager", kOwnPlacement},
};

// The app's window as the app makes it: a navigation stack of one screen (or the stack it is
// given, such as a demo screen's), the settings page's address installed over it.
class AppWindow : public svk::MainWindow {
public:
    AppWindow() : AppWindow(std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>())) {}
    explicit AppWindow(std::unique_ptr<platform::ViewController> root)
    {
        stack = qobject_cast<platform::NavigationController *>(root.get());
        setRootViewController(std::move(root));
        svk::AppSettingsWindow::install(platform::UserDefaults::standard(), this);
    }

    platform::NavigationController *stack = nullptr;
};

// The window that holds `window` among the root window's children: the window itself without a
// window manager, the frame the window manager put it in with one.
inline xcb_window_t onRoot(QWidget *window)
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
inline std::optional<QRect> framedAt(QWidget *window)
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
inline bool shownAsDrawn(QWidget *window, QWidget *over = nullptr)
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
inline void saveDisplay(QWidget *window, const QString &name, QWidget *under = nullptr)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAsDrawn(window) && (!under || shownAsDrawn(under, window)); }, kWaitMs))
        << qPrintable(name);
    const QString folder = QStringLiteral(SVK_UI_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

inline QMessageBox *shownQuestion(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == title)
            return box;
    }
    return nullptr;
}

// Whether the display stacks `windows` in this order from the bottom up (others may lie between),
// as the X server stacks the root window's children.
inline ::testing::AssertionResult stackedFromTheBottomUp(const std::vector<QWidget *> &windows)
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
inline QWidget *windowAt(const QPoint &point, const std::vector<QWidget *> &windows)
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
inline QWidget *focusedWindow(const std::vector<QWidget *> &windows)
{
    xcb_connection_t *connection = display();
    const auto focus = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (QWidget *window : windows) {
        if (focus && xcb_window_t(window->winId()) == focus->focus)
            return window;
    }
    return nullptr;
}

inline QString title(const QWidget *window) { return window ? window->windowTitle() : QStringLiteral("no window of the app's"); }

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

// The customer's mouse and keyboard, through the X server's test input: the server takes them as it
// takes a real device's, and delivers them as it would (to the window under the pointer, or to the
// one with the keys), also to a window manager that watches for them.
inline void pressedByTheDevice(uint8_t type, uint8_t detail, const QPoint &at = QPoint())
{
    xcb_test_fake_input(display(), type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? rootWindow() : XCB_NONE,
                        int16_t(at.x()), int16_t(at.y()), 0);
    xcb_flush(display());
}

// The windows of the app's on screen.
inline std::vector<QWidget *> appWindows()
{
    std::vector<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle())
            windows.push_back(widget);
    }
    return windows;
}

// A place in `window` that the display shows on top, which a click there reaches: near its bottom
// edge (clear of a small window centred over it), or else near another edge; none if none is.
inline std::optional<QPoint> placeOnTop(QWidget *window, const std::vector<QWidget *> &among)
{
    const std::optional<QRect> place = shownAt(window);
    if (!place)
        return std::nullopt;
    const QRect inside = place->adjusted(20, 20, -20, -20);
    const QPoint candidates[] = {
        {inside.center().x(), inside.bottom()}, {inside.left(), inside.bottom()}, {inside.right(), inside.bottom()},
        {inside.left(), inside.center().y()},   {inside.right(), inside.center().y()}, {inside.topLeft()},
        {inside.topRight()},                    {inside.center().x(), inside.top()},   {inside.center()},
    };
    for (const QPoint &candidate : candidates) {
        if (windowAt(candidate, among) == window)
            return candidate;
    }
    return std::nullopt;
}

// A click of the customer's into `window`, where the display shows it on top: the display gives the
// click to the window, and the window manager brings it to the front with the keys, as a click
// does; without one the toolkit asks for the keys for the window, as it does on a click.
inline ::testing::AssertionResult clickedIntoByTheCustomer(QWidget *window)
{
    const std::optional<QPoint> at = placeOnTop(window, appWindows());
    if (!at)
        return ::testing::AssertionFailure() << "no place of " << qPrintable(title(window)) << " is on top";
    pressedByTheDevice(XCB_MOTION_NOTIFY, 0, *at);
    pressedByTheDevice(XCB_BUTTON_PRESS, 1);
    pressedByTheDevice(XCB_BUTTON_RELEASE, 1);
    return ::testing::AssertionSuccess();
}

// The customer moves the pointer onto `window` once the display shows it on top somewhere; returns
// once the app has had the pointer come in, and so everything the display sent it before (a
// click's press and release, which the app answers as it takes them).
inline ::testing::AssertionResult pointerMovedOnto(QWidget *window)
{
    std::optional<QPoint> at;
    if (!QTest::qWaitFor([&] { return (at = placeOnTop(window, appWindows())).has_value(); }, kWaitMs))
        return ::testing::AssertionFailure() << "no place of " << qPrintable(title(window)) << " is on top";
    struct Entered : QObject {
        QWidget *window = nullptr;
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Enter
                && (watched == window->windowHandle() || (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window)))
                seen = true;
            return false;
        }
    } entered;
    entered.window = window;
    qApp->installEventFilter(&entered);
    pressedByTheDevice(XCB_MOTION_NOTIFY, 0, *at);
    const bool seen = QTest::qWaitFor([&] { return entered.seen; }, kWaitMs);
    qApp->removeEventFilter(&entered);
    if (!seen)
        return ::testing::AssertionFailure() << "the app never had the pointer come into " << qPrintable(title(window));
    return ::testing::AssertionSuccess();
}

// What the close of `window`'s title bar does: the window manager asks the window to close (a
// request of the window's own protocol); without one, the request comes to the window as a window
// manager sends it.
inline void closedByTheDesktop(QWidget *window)
{
    const auto id = xcb_window_t(window->winId());
    if (windowManagerRuns()) {
        askTheWindowManager("_NET_CLOSE_WINDOW", id, 2);
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atomNamed("WM_PROTOCOLS");
    event.data.data32[0] = atomNamed("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(display(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(display());
}

// The app's window that has the display's keys, or none.
inline QWidget *keyWindow() { return focusedWindow(appWindows()); }

// Where the keys are, as the display and as the app have it (a key goes where the display sends it,
// and the toolkit hands it to its own window with the keys, which takes none while blocked).
inline QString whereTheKeysAre()
{
    return QStringLiteral("the display gives the keys to %1, the app to %2")
        .arg(title(keyWindow()), title(QApplication::activeWindow()));
}

// The keycode that types `keysym` on the display's keyboard, or 0.
inline xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
{
    xcb_connection_t *connection = display();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perKeycode; ++column) {
            if (keysyms[code * perKeycode + column] == keysym)
                return xcb_keycode_t(setup->min_keycode + code);
        }
    }
    return 0;
}

// The keysym of `key` on the display's keyboard (the small letter for a letter's key), or 0.
inline xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(0x61 + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Right:
        return 0xff53;
    default:
        return 0;
    }
}

// A key the customer presses (Tab, Return, Escape, the arrows, a letter) on the display's keyboard:
// the X server sends it to the window with its keys, and the toolkit to its own window with the
// keys. Returns once the app has had the key let go (or has dropped it: a window a question blocks
// takes no key; then at the latest after kWaitMs), with the title of the app's window that the
// display gave it to.
inline QString keyPressedByTheCustomer(Qt::Key key)
{
    const xcb_keycode_t code = keycodeOf(keysymOf(key));
    if (!code)
        return QStringLiteral("no key on the display's keyboard");
    const QString named = title(keyWindow());
    struct Released : QObject {
        Qt::Key key;
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == key)
                seen = true;
            return false;
        }
    } released;
    released.key = key;
    qApp->installEventFilter(&released);
    pressedByTheDevice(XCB_KEY_PRESS, code);
    pressedByTheDevice(XCB_KEY_RELEASE, code);
    (void)QTest::qWaitFor([&] { return released.seen; }, kWaitMs);
    qApp->removeEventFilter(&released);
    return named;
}

// The customer types `letters` (small letters) on the display's keyboard, key by key.
inline void typedByTheCustomer(const QString &letters)
{
    for (const QChar letter : letters)
        keyPressedByTheCustomer(Qt::Key(Qt::Key_A + (letter.unicode() - u'a')));
}

// A click of the customer's on `control`, at its middle where the display shows it: returns once
// the app has had the button let go.
inline ::testing::AssertionResult clickedOnByTheCustomer(QWidget *control)
{
    QWidget *window = control->window();
    const std::optional<QRect> place = shownAt(window);
    if (!place)
        return ::testing::AssertionFailure() << qPrintable(title(window)) << " is not on screen";
    struct Released : QObject {
        QWidget *window = nullptr;
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == window)
                seen = true;
            return false;
        }
    } released;
    released.window = window;
    qApp->installEventFilter(&released);
    pressedByTheDevice(XCB_MOTION_NOTIFY, 0, place->topLeft() + control->mapTo(window, control->rect().center()));
    pressedByTheDevice(XCB_BUTTON_PRESS, 1);
    pressedByTheDevice(XCB_BUTTON_RELEASE, 1);
    const bool seen = QTest::qWaitFor([&] { return released.seen; }, kWaitMs);
    qApp->removeEventFilter(&released);
    if (!seen)
        return ::testing::AssertionFailure() << "the app never had the click on " << qPrintable(control->objectName());
    return ::testing::AssertionSuccess();
}

// The customer makes `window` `size` large, as a drag of its edge does: the window manager resizes
// it (asked as a task list or a window's frame asks it, the user's request); without one the X
// server does, as the window's own request. Returns once the app has had the new size.
inline ::testing::AssertionResult resizedByTheDesktop(QWidget *window, const QSize &size)
{
    const auto id = xcb_window_t(window->winId());
    if (windowManagerRuns()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atomNamed("_NET_MOVERESIZE_WINDOW");
        // The window's own gravity, its width and height given, asked by the user.
        event.data.data32[0] = (1u << 10) | (1u << 11) | (2u << 12);
        event.data.data32[3] = uint32_t(size.width());
        event.data.data32[4] = uint32_t(size.height());
        xcb_send_event(display(), 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    } else {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(display(), id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }
    xcb_flush(display());
    if (!QTest::qWaitFor([&] { return window->size() == size; }, kWaitMs))
        return ::testing::AssertionFailure() << qPrintable(title(window)) << " stays " << window->width() << "x" << window->height();
    return ::testing::AssertionSuccess();
}

} // namespace displaytest
