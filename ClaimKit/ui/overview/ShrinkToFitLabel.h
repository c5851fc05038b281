#pragma once

#include <QLabel>

namespace ck {

// A one-line label that draws its text smaller when it does not fit its width, as the phone's
// labels do with their font-size-to-fit option; its font stays what it was given.
class ShrinkToFitLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The point size the text is drawn at in the label's current width.
    qreal fittedPointSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ck
