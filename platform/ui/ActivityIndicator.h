#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace platform {

// The platform's spinning activity indicator: twelve spokes, the bright one going round while it
// animates; hidden while stopped unless hidesWhenStopped is off.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    QColor m_color;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
};

} // namespace platform
