#pragma once

#include "ClaimKit/car/CarReports.h"

#include <QWidget>

#include <optional>

namespace ck {

// The car drawing seen from above (front up) on which the customer taps the damaged place. A tap
// marks the place with a yellow ring and picks the zone under it (none on the right or bottom
// edge); each tap replaces the last one.
class SelectDamageAreaCarView : public QWidget {
    Q_OBJECT
public:
    explicit SelectDamageAreaCarView(QWidget *parent = nullptr);

    const std::optional<CarDamageArea> &selectedArea() const { return m_selectedArea; }
    const std::optional<QRectF> &mark() const { return m_mark; }
    // What a tap at `point` does.
    void tap(QPointF point);

    QSize sizeHint() const override { return {300, 420}; }

signals:
    void areaSelected();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::optional<CarDamageArea> m_selectedArea;
    std::optional<QRectF> m_mark;
};

} // namespace ck
