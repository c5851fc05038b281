#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace platform {

// The platform's spinning activity indicator: twelve spokes, the bright one going round while it
// animates; hidden while stopped unless hidesWhenStopped is off. A design kit may give it a look of
// its own (an animation view in place of the spokes) and a way of coming and going (a fade).
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    // Shows the indicator and starts it; does nothing while it animates (or is on its way out).
    void startAnimating();
    // Stops it and, once it is gone, hides it unless hidesWhenStopped is off.
    void stopAnimating();
    // From the start until the indicator is gone after a stop.
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor &color);

    // A look in place of the spokes: `view` (taken over) fills the indicator, and `animate` starts
    // (true) and stops (false) what it shows.
    void setAnimationView(QWidget *view, std::function<void(bool running)> animate);
    QWidget *animationView() const { return m_animationView; }
    // How the indicator comes and goes. `appear` runs as it starts, before it is shown;
    // `disappear` runs as it stops and calls `gone` once the indicator has gone, and only then is
    // the animation stopped (and the indicator hidden). Without them it comes and goes at once.
    using Disappear = std::function<void(std::function<void()> gone)>;
    void setTransitions(std::function<void()> appear, Disappear disappear);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finishStopping();

    QTimer m_timer;
    QPointer<QWidget> m_animationView;
    std::function<void(bool)> m_animate;
    std::function<void()> m_appear;
    Disappear m_disappear;
    bool m_animating = false;
    QColor m_color;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
};

} // namespace platform
