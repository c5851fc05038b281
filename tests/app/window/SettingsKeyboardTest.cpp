// The settings page as a customer goes through it with the keyboard: each control that Tab reaches
// shows that it has the keyboard.
#include "app/window/AppSettingsWindow.h"

#include <platform/defaults/UserDefaults.h>

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace settingskeyboardtest {

// Tab goes from control to control around the page: each draws otherwise while it has the keyboard
// than before the customer reached it (the choices, of which Tab reaches one, and "Ferdig").
TEST(SettingsKeyboard, EachControlTabReachesShowsItHasTheKeyboard)
{
    svk::AppSettingsWindow page(platform::UserDefaults::standard());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    // The controls Tab reaches, as each draws without the keyboard.
    QMap<QWidget *, QImage> unfocused;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus))
            unfocused.insert(widget, widget->grab().toImage());
    }
    ASSERT_GE(unfocused.size(), 2);

    QStringList reached;
    for (int press = 0; press < 2 * unfocused.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &page, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!unfocused.contains(focused))
            continue;
        const QString name = focused->objectName() + u' ' + focused->property("text").toString();
        if (reached.contains(name))
            continue;
        reached.append(name);
        EXPECT_TRUE(focused->grab().toImage() != unfocused.value(focused)) << qPrintable(name) << " shows no sign of the keyboard";
    }
    const QString shown = reached.join(QStringLiteral(", "));
    EXPECT_TRUE(shown.contains(QStringLiteral("Aldri")) && shown.contains(QStringLiteral("Ferdig"))) << qPrintable(shown);
}

} // namespace settingskeyboardtest
