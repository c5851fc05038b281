#pragma once

#include "platform/maps/AnnotationView.h"

namespace ck {

// The map pin of an emergency service: a red marker with a white cross, the same for every
// service (it shows nothing about the one it marks). Reuse identifier "TravelAnnotationView"; the
// view that makes it decides whether it may show a callout. Main thread only.
class TravelAnnotationView : public platform::AnnotationView {
public:
    static inline const QString reuseIdentifier = QStringLiteral("TravelAnnotationView");

    struct Config {
        struct Constants {
            static constexpr QSizeF size{30, 40};
            // The marker's tip touches the service's point.
            static constexpr QPointF centerOffset{0, -20};
        };
    };

    TravelAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation, QString reuseIdentifier);

protected:
    void paint(QPainter &painter, const QRectF &rect) const override;
};

} // namespace ck
