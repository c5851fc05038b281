#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace svk {

class ShownWebPages;

// Saves a PNG of a window once it has painted and the web pages it shows have loaded and been
// drawn, then quits the application. Used by `scripts/run --screenshot FILE` to look at the app
// without a display.
class ScreenshotOnFirstPaint : public QObject {
    Q_OBJECT
public:
    ScreenshotOnFirstPaint(QWidget *window, QString path, QObject *parent = nullptr);

    // A screen whose content comes later than its pages (a sign-in that changes the card in
    // front) says when it is ready: the picture waits for it, at most 20 s after the first paint.
    static void setReadyTest(std::function<bool()> ready);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture();
    // Whether the picture waits on: for the screen or for a page, each within its bound.
    bool waitsOn();

    QPointer<QWidget> m_window;
    QString m_path;
    ShownWebPages *m_pages;
    bool m_scheduled = false;
    QElapsedTimer m_sinceFirstPaint;
};

} // namespace svk
