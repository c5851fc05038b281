/*
 * Turns focus changes in the application into a simulated keyboard for one window. A focus change
 * sets the visible state, which posts the "will" notification, slides the panel and posts the
 * "did" notification when the slide ends. The frames sent along are derived from the window's
 * size, the height and the visible flag, so the order in which that flag changes and the frames
 * are read matters.
 */
#include "platform/ui/Keyboard.h"

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/Animation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

const QString Keyboard::WillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
const QString Keyboard::DidShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
const QString Keyboard::WillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
const QString Keyboard::DidHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
const QString Keyboard::FrameBeginUserInfoKey = QStringLiteral("UIKeyboardFrameBeginUserInfoKey");
const QString Keyboard::FrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
const QString Keyboard::AnimationDurationUserInfoKey = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");
const QString Keyboard::AnimationCurveUserInfoKey = QStringLiteral("UIKeyboardAnimationCurveUserInfoKey");

namespace {
// The phone's keyboard animation curve as its user info gives it.
constexpr int kPhoneKeyboardCurve = 7;
} // namespace

// The window owns both the keyboard and its panel. The center is not owned and is held as a plain
// pointer, so it has to last as long as notifications are posted.
Keyboard::Keyboard(QWidget *window, NotificationCenter *center)
    : QObject(window)
    , m_window(window)
    , m_center(center ? center : &NotificationCenter::defaultCenter())
{
    auto *panel = new QLabel(QStringLiteral("Tastatur"), window);
    panel->setObjectName(QStringLiteral("simulatedKeyboard"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0xd1, 0xd4, 0xd9));
    palette.setColor(QPalette::WindowText, QColor(0x8e, 0x8e, 0x93));
    panel->setPalette(palette);
    // Clicks go through to the screen below: a desktop types on its own keyboard.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->hide();
    m_panel = panel;
    connect(qApp, &QApplication::focusChanged, this, &Keyboard::focusChanged);
    connect(this, &Keyboard::visibilityChanged, this, [this] {
        if (m_panel->isVisible())
            m_panel->raise();
    });
}

Keyboard::~Keyboard() = default;

bool Keyboard::takesKeyboard(const QWidget *widget)
{
    if (!widget)
        return false;
    // A spin box's editor is a line edit whose parent is the spin box, which is how it is told
    // apart here.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly() && !qobject_cast<const QAbstractSpinBox *>(line->parentWidget());
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

QRect Keyboard::shownFrame() const
{
    // With a window 844 high and a height of 336 the keyboard's top is at 844 - 336 = 508; hidden,
    // it is at 844.
    return m_window ? QRect(0, m_window->height() - m_height, m_window->width(), m_height) : QRect();
}

QRect Keyboard::hiddenFrame() const
{
    return m_window ? QRect(0, m_window->height(), m_window->width(), m_height) : QRect();
}

QRect Keyboard::frame() const { return m_visible ? shownFrame() : hiddenFrame(); }

void Keyboard::setHeight(int height)
{
    m_height = height;
    // While the keyboard is up the panel takes its new frame at once, without a slide or a
    // notification.
    if (m_visible)
        m_panel->setGeometry(shownFrame());
}

void Keyboard::setPanelShown(bool shown)
{
    m_panelShown = shown;
    m_panel->setVisible(shown && m_visible);
}

void Keyboard::focusChanged(QWidget *, QWidget *now)
{
    if (!m_window)
        return;
    // The signal covers the whole application, and the new widget is null when no widget has
    // focus; both a null widget and one in another window count as leaving the text input.
    const bool ours = now && now->window() == m_window;
    if (ours && takesKeyboard(now))
        setVisible(true);
    else if (m_visible)
        setVisible(false);
}

void Keyboard::setVisible(bool visible)
{
    // The frame is read before and after the flag flips: a first show goes from the hidden frame
    // to the shown one, while a move between two fields gives the same frame twice.
    const QRect begin = frame();
    const bool changed = m_visible != visible;
    m_visible = visible;
    const QRect end = frame();
    post(visible ? WillShowNotification : WillHideNotification, begin, end);
    if (changed)
        emit visibilityChanged(visible);

    // The slide ends later, when the keyboard may already be gone, so the callback checks the
    // guard before it touches any member.
    QPointer<Keyboard> guard(this);
    auto done = [guard, visible, begin, end](bool) {
        if (!guard)
            return;
        if (!visible)
            guard->m_panel->hide();
        guard->post(visible ? DidShowNotification : DidHideNotification, begin, end);
    };
    // Nothing moves when the state stays the same, so the "did" notification follows at once
    // instead of after a slide.
    if (!changed) {
        done(true);
        return;
    }
    if (m_panelShown) {
        m_panel->setGeometry(begin);
        m_panel->show();
        m_panel->raise();
    }
    // The animation is started with the panel turned off as well, because its end is what posts
    // the "did" notification.
    Animation::animate(m_panel, "geometry", end, kAnimationDuration, Animation::Curve::EaseOut, std::move(done));
}

void Keyboard::post(const QString &name, const QRect &begin, const QRect &end)
{
    QVariantMap info;
    info.insert(FrameBeginUserInfoKey, begin);
    info.insert(FrameEndUserInfoKey, end);
    info.insert(AnimationDurationUserInfoKey, kAnimationDuration);
    info.insert(AnimationCurveUserInfoKey, kPhoneKeyboardCurve);
    m_center->post(name, m_window.data(), info);
}

} // namespace platform
