/*
 * Checks when a platform window's keyboard comes and goes, what its notifications say and which
 * widgets call for it. Form puts a FormScreen into a window and records the four show and hide
 * notifications in the order they arrive; the focus test then moves focus about and reads that
 * list by index. A Will notification is expected as soon as focus moves, a Did one only after the
 * animation, so the test waits or finishes animations before looking for it.
 */
#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/Animation.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Keyboard.h>
#include <platform/ui/TextField.h>
#include <platform/ui/ViewController.h>
#include <platform/ui/Window.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::Keyboard;

namespace {

// hasEnd tells a notification without an end frame from one with an empty frame, since an invalid
// QVariant also converts to a null QRect.
struct Posted {
    QString name;
    QRect end;
    bool hasEnd = false;
};

class FormScreen : public platform::ViewController {
public:
    // The pointers are null until viewDidLoad has run.
    platform::TextField *name = nullptr;
    platform::TextField *phone = nullptr;
    QPushButton *send = nullptr;
    platform::DatePicker *picker = nullptr;

    void viewDidLoad() override
    {
        auto *layout = new QVBoxLayout(view());
        // Made without a parent: adding them to the layout makes them children of view(), which
        // then deletes them.
        name = new platform::TextField;
        phone = new platform::TextField;
        send = new QPushButton(QStringLiteral("Send"));
        send->setFocusPolicy(Qt::StrongFocus);
        picker = new platform::DatePicker(platform::DatePicker::Mode::Time);
        layout->addWidget(name);
        layout->addWidget(phone);
        layout->addWidget(send);
        layout->addWidget(picker);
    }
};

// The observers capture this, so a Form must stay where it was built.
struct Form {
    platform::Window window;
    FormScreen *screen = nullptr;
    std::vector<Posted> posted;
    std::vector<platform::NotificationCenter::Token> tokens;

    Form()
    {
        auto made = std::make_unique<FormScreen>();
        // The window takes ownership just below; the raw pointer is only for reaching the fields.
        screen = made.get();
        window.setRootViewController(std::move(made));
        for (const QString &name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                                    Keyboard::WillHideNotification, Keyboard::DidHideNotification}) {
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification &notification) {
                    const QVariant end = notification.userInfo.value(Keyboard::FrameEndUserInfoKey);
                    posted.push_back({notification.name, end.toRect(), end.isValid()});
                }));
        }
    }
    // Observers go before the members do: window is declared first and so destroyed last, after
    // posted, and a notification sent while it closes would otherwise write to a destroyed vector.
    ~Form()
    {
        for (const auto &token : tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // A widget gets keyboard focus only in an active window, so the tests wait for that before
    // they click.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QStringList names() const
    {
        QStringList list;
        for (const Posted &p : posted)
            list.append(p.name);
        return list;
    }
};

} // namespace

TEST(Keyboard, AFieldTakingFocusShowsThePhonesKeyboardWithItsFrame)
{
    Form form;
    ASSERT_TRUE(form.show());
    EXPECT_TRUE(form.posted.empty()) << "a screen opens without a keyboard";

    QTest::mouseClick(form.screen->name, Qt::LeftButton);
    ASSERT_TRUE(form.screen->name->hasFocus());
    ASSERT_FALSE(form.posted.empty());
    EXPECT_EQ(form.posted[0].name, Keyboard::WillShowNotification);
    ASSERT_TRUE(form.posted[0].hasEnd);
    EXPECT_EQ(form.posted[0].end, QRect(0, 844 - 336, 390, 336));
    EXPECT_TRUE(form.window.keyboard()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.posted.size() == 2; }, 5000));
    EXPECT_EQ(form.posted[1].name, Keyboard::DidShowNotification);

    // From one field to the next: shown again with the same frame, never hidden between.
    form.screen->phone->becomeFirstResponder();
    platform::Animation::finishAll();
    // Entries 0 and 1 came from the click; matching the whole rest of the list proves that no hide
    // came between.
    EXPECT_EQ(form.names().mid(2), QStringList({Keyboard::WillShowNotification, Keyboard::DidShowNotification}));
    EXPECT_EQ(form.posted[2].end, QRect(0, 508, 390, 336));

    // Focus leaving the text inputs hides it; its end frame lies below the screen.
    form.posted.clear();
    form.screen->send->setFocus();
    ASSERT_FALSE(form.posted.empty());
    EXPECT_EQ(form.posted[0].name, Keyboard::WillHideNotification);
    // Same size as when shown, with its top at 844, the window's bottom edge.
    EXPECT_EQ(form.posted[0].end, QRect(0, 844, 390, 336));
    EXPECT_FALSE(form.window.keyboard()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.posted.size() == 2; }, 5000));
    EXPECT_EQ(form.posted[1].name, Keyboard::DidHideNotification);

    form.posted.clear();
    form.screen->name->becomeFirstResponder();
    form.screen->name->resignFirstResponder();
    // The show just started has entries in the list too, so the hide is looked for anywhere in it.
    EXPECT_TRUE(form.names().contains(Keyboard::WillHideNotification));
}

TEST(Keyboard, OnlyEditableTextTakesTheKeyboard)
{
    QLineEdit line;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPlainTextEdit text;
    QTimeEdit time;
    QPushButton button;
    EXPECT_TRUE(Keyboard::takesKeyboard(&line));
    EXPECT_FALSE(Keyboard::takesKeyboard(&readOnly));
    EXPECT_TRUE(Keyboard::takesKeyboard(&text));
    // The QTimeEdit's inner QLineEdit is editable, yet refused because of the widget it sits in.
    EXPECT_FALSE(Keyboard::takesKeyboard(time.findChild<QLineEdit *>())) << "a picker is a wheel on the phone";
    EXPECT_FALSE(Keyboard::takesKeyboard(&button));
    EXPECT_FALSE(Keyboard::takesKeyboard(nullptr));
}
