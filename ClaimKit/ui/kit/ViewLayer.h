#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QVector>

class QWidget;

namespace ck {

// A dashed or plain outline drawn over a view, as a shape layer on the phone.
struct ShapeLayer {
    QRectF rect;
    QColor strokeColor;
    qreal lineWidth = 0;
    qreal cornerRadius = 0;
    QVector<qreal> dashPattern; // dash length, gap; empty: a solid line
};

// What the phone keeps in a view's layer beside its content: a border along the bounds and shape
// sublayers. Attached to a view on first use and painted over the view's own painting; owned by
// the view. Main thread only.
class ViewLayer : public QObject {
    Q_OBJECT
public:
    // The layer of `view`, made on first use.
    static ViewLayer *of(QWidget *view);
    // The layer of `view` when it has one.
    static const ViewLayer *find(const QWidget *view);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);

    const QVector<ShapeLayer> &shapeSublayers() const { return m_shapes; }
    void addShapeSublayer(ShapeLayer shape);
    void removeShapeSublayers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ViewLayer(QWidget *view);
    void paint(QWidget *view) const;

    QColor m_borderColor;
    qreal m_borderWidth = 0;
    QVector<ShapeLayer> m_shapes;
};

} // namespace ck
