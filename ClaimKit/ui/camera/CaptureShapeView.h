#pragma once

#include "ClaimKit/capture/CaptureShape.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ck {

// Paints a drawing the camera view model makes for a size (the shutter button, the photo frame),
// asked anew for the view's size whenever it is laid out. Takes no clicks: it lies over the
// control it draws. Main thread only.
class CaptureShapeView : public QWidget {
    Q_OBJECT

public:
    using Drawing = std::function<std::vector<CaptureShape>(QSizeF size)>;

    CaptureShapeView(Drawing drawing, QWidget *parent = nullptr);

    // The shapes drawn now, for the view's current size.
    const std::vector<CaptureShape> &shapes() const { return m_shapes; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing m_drawing;
    std::vector<CaptureShape> m_shapes;
};

} // namespace ck
