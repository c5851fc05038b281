#pragma once

#include "platform/maps/AnnotationView.h"

namespace ck {

// A workshop's pin: a yellow tag with the workshop's name over the pin's point, 200 x 70. The
// name shrinks to fit; without an annotation the tag is empty.
class WorkshopAnnotationView final : public platform::AnnotationView {
public:
    static inline const QString reuseIdentifier = QStringLiteral("WorkshopAnnotationView");

    explicit WorkshopAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation);
    QString titleText() const;

protected:
    void paint(QPainter &painter, const QRectF &rect) const override;
};

} // namespace ck
