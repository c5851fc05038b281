#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

class NotificationCenter;

// The phone's on-screen keyboard, simulated: a desktop has none, yet screens move their content
// above it. When a text input of the window takes focus the keyboard "shows" (it slides a panel
// of kHeight pixels over the bottom of the window unless the panel is turned off) and posts
// WillShowNotification, then DidShowNotification; when focus leaves text inputs it posts
// WillHideNotification and DidHideNotification. The user info carries FrameBeginUserInfoKey and
// FrameEndUserInfoKey (QRect in window coordinates, the window being the phone's screen),
// AnimationDurationUserInfoKey (seconds, double) and AnimationCurveUserInfoKey (int, 7 as on the
// phone). Moving focus from one field to another posts WillShow/DidShow again with the same frame.
// Notifications are posted on the main thread with the window as sender.
class Keyboard : public QObject {
    Q_OBJECT
public:
    static const QString WillShowNotification;
    static const QString DidShowNotification;
    static const QString WillHideNotification;
    static const QString DidHideNotification;
    static const QString FrameBeginUserInfoKey;
    static const QString FrameEndUserInfoKey;
    static const QString AnimationDurationUserInfoKey;
    static const QString AnimationCurveUserInfoKey;

    // A phone keyboard with its suggestion bar on a 390x844 screen.
    static constexpr int kHeight = 336;
    static constexpr double kAnimationDuration = 0.25;

    explicit Keyboard(QWidget *window, NotificationCenter *center = nullptr);
    ~Keyboard() override;

    bool isVisible() const { return m_visible; }
    // The keyboard's frame on screen (the frame it would have while hidden: below the window).
    QRect frame() const;
    int height() const { return m_height; }
    void setHeight(int height);
    // The grey panel that stands for the keyboard in the window (on by default).
    void setPanelShown(bool shown);

    // Whether focus on `widget` brings the keyboard up: editable line edits and text edits
    // (not the editors inside date and number spin boxes, which the phone shows as wheels).
    static bool takesKeyboard(const QWidget *widget);

signals:
    void visibilityChanged(bool visible);

private:
    void focusChanged(QWidget *old, QWidget *now);
    void setVisible(bool visible);
    void post(const QString &name, const QRect &begin, const QRect &end);
    QRect shownFrame() const;
    QRect hiddenFrame() const;

    QPointer<QWidget> m_window;
    NotificationCenter *m_center;
    QWidget *m_panel = nullptr;
    int m_height = kHeight;
    bool m_visible = false;
    bool m_panelShown = true;
};

} // namespace platform
