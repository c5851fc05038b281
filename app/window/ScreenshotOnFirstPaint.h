#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace svk {

// Saves a PNG of a window once it has painted, then quits the application. Used by
// `scripts/run --screenshot FILE` to look at the app without a display.
class ScreenshotOnFirstPaint : public QObject {
    Q_OBJECT
public:
    ScreenshotOnFirstPaint(QWidget *window, QString path, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture();

    QPointer<QWidget> m_window;
    QString m_path;
    bool m_scheduled = false;
};

} // namespace svk
