#pragma once

#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

namespace ck {

// The three pulsing grey dots that show the operator typing or the framework waiting. Dot size
// and gap come from the nib; the dots are laid out from the view's bounds when a run starts.
class TypingDotsAnimationView : public QWidget {
    Q_OBJECT
public:
    // One dot of a run and the timing of its pulse: a colour and a scale keyframe track grouped
    // into one cycle that repeats without end, each dot's cycle starting at its own begin time.
    struct Dot {
        QRectF frame;
        double beginTime = 0;
        double cycleDuration = 0;
        QVector<double> fillColorKeyTimes;
        QVector<double> transformKeyTimes;
        QString animationKey;
    };

    explicit TypingDotsAnimationView(QWidget *parent = nullptr);

    // Used as whole points, fractions dropped.
    std::optional<double> dotWidth() const { return m_dotWidth; }
    void setDotWidth(std::optional<double> width) { m_dotWidth = width; }
    std::optional<double> dotHeight() const { return m_dotHeight; }
    void setDotHeight(std::optional<double> height) { m_dotHeight = height; }
    std::optional<double> dotSpace() const { return m_dotSpace; }
    void setDotSpace(std::optional<double> space) { m_dotSpace = space; }

    const QVector<Dot> &dots() const { return m_dots; }

    // Starts the dots at once. With a completion, the view stops itself `duration` seconds later
    // and then runs the completion (dropped if the view is gone by then); without one the dots run
    // until stopAnimating(). A run while the dots run starts them afresh.
    void runTypingAnimation(double duration, std::function<void()> completion = {});
    // Removes the dots at once. A stop that an earlier run scheduled still comes.
    void stopAnimating();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupDots();
    void scheduleFrame();

    std::optional<double> m_dotWidth;
    std::optional<double> m_dotHeight;
    std::optional<double> m_dotSpace;
    QVector<Dot> m_dots;
    bool m_frameScheduled = false;
};

} // namespace ck
