#pragma once

#include "ClaimKit/capture/CaptureShape.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ck {

// Paints a drawing the camera view model makes for a size (the shutter button, the photo frame),
// asked anew whenever the view is laid out. A drawing's strokes are centred on its outline and so
// reach half a line beyond the size it was made for, as a layer's do on the phone; the view keeps
// `bleed` points of room for them on every side, and the drawing is made for the rest. Takes no
// clicks: it lies over the control it draws. Main thread only.
class CaptureShapeView : public QWidget {
    Q_OBJECT

public:
    using Drawing = std::function<std::vector<CaptureShape>(QSizeF size)>;

    CaptureShapeView(Drawing drawing, qreal bleed, QWidget *parent = nullptr);

    // Places the view so that the drawing covers `frame` (in the parent's coordinates).
    void setDrawingFrame(const QRect &frame);

    // The shapes drawn now, for the view's current size.
    const std::vector<CaptureShape> &shapes() const { return m_shapes; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing m_drawing;
    qreal m_bleed;
    std::vector<CaptureShape> m_shapes;
};

} // namespace ck
