#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Saves a picture of `view` as <name>.png in the test's screenshot folder, for a person to look at.
inline void saveScreenshot(QWidget *view, const QString &name)
{
    const QString folder = QStringLiteral(SVK_UI_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    view->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
