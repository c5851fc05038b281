#pragma once

#include <QPointer>
#include <QWidget>

namespace ck {

class TypingDotsAnimationView;

// The kit's busy indicator: typing dots in a 100 x 100 view that fades in when started and out
// when stopped. Its layout comes from the nib "SVKFFActivityIndicator".
class SVKFFActivityIndicator : public QWidget {
    Q_OBJECT
public:
    // At (0, 0), 100 x 100 points.
    explicit SVKFFActivityIndicator(QWidget *parent = nullptr);
    // At the frame's origin; the size is always 100 x 100.
    explicit SVKFFActivityIndicator(const QRect &frame, QWidget *parent = nullptr);

    bool isAnimating() const { return m_isAnimating; }
    // Fades in over 0.2 s with the dots running; does nothing while running or fading out.
    void startAnimating();
    // Fades out over 0.2 s, then stops the dots and hides; does nothing while stopped.
    void stopAnimating();

    QWidget *view() const { return m_view; }
    TypingDotsAnimationView *typingDotsAnimationView() const;

private:
    void xibSetup();

    QPointer<QWidget> m_view;
    QPointer<TypingDotsAnimationView> m_typingDotsAnimationView;
    bool m_isAnimating = false;
};

} // namespace ck
