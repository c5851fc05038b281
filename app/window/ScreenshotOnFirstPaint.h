#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace svk {

// Saves a PNG of a window once it has painted, then quits the application. Used by
// `scripts/run --screenshot FILE` to look at the app without a display.
class ScreenshotOnFirstPaint : public QObject {
    Q_OBJECT
public:
    ScreenshotOnFirstPaint(QWidget *window, QString path, QObject *parent = nullptr);

    // A screen whose content comes later (pages from the back end, a sign-in) says when it is
    // ready: the picture waits for it, at most 20 s after the first paint.
    static void setReadyTest(std::function<bool()> ready);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture();

    QPointer<QWidget> m_window;
    QString m_path;
    bool m_scheduled = false;
    int m_waited = 0;
};

} // namespace svk
