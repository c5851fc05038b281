#pragma once

#include "platform/maps/MapAnnotation.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace platform {

class MapView;

// What a map draws for one annotation. Not a widget: the map paints every view itself, from a
// picture of it that is redrawn only after setNeedsDisplay() or a change of size or selection,
// so hundreds of them stay cheap. The view's middle sits at the annotation's point moved by
// centerOffset; the standard look is a pin whose tip touches the point.
//
// A map's delegate makes views, or takes one back for reuse from the map by its reuse identifier
// (MapView::dequeueReusableAnnotationView), and subclasses paint() for its own look. The map owns
// every view it was given. Main thread.
class AnnotationView {
public:
    static constexpr QSizeF kPinSize{28, 40};

    AnnotationView(std::shared_ptr<MapAnnotation> annotation, QString reuseIdentifier);
    virtual ~AnnotationView();
    AnnotationView(const AnnotationView &) = delete;
    AnnotationView &operator=(const AnnotationView &) = delete;

    const std::shared_ptr<MapAnnotation> &annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<MapAnnotation> annotation);
    const QString &reuseIdentifier() const { return m_reuseIdentifier; }

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    // From the annotation's point to the view's middle, in pixels (negative y: above the point).
    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(QPointF offset);
    // A selected view shows a callout with the annotation's title and subtitle (when it has a title).
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool canShow);
    bool isSelected() const { return m_selected; }
    // A picture drawn into the view's whole rectangle instead of the standard pin.
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

    // The look has changed: the map draws the view anew on its next frame.
    void setNeedsDisplay();
    // Called when the map takes the view back for reuse; the base clears the selection.
    virtual void prepareForReuse();

    // The view's rectangle on the map for the annotation at `point`.
    QRectF frameAt(QPointF point) const;
    // The picture the map draws, made again only when needed.
    const QPixmap &rendered(qreal devicePixelRatio);

protected:
    // Draws the view into `rect` (its whole size, from 0,0); the painter is antialiased and the
    // picture starts transparent. The base draws the image, or the standard pin.
    virtual void paint(QPainter &painter, const QRectF &rect) const;

private:
    friend class MapView;
    void setSelected(bool selected);
    void setMap(MapView *map) { m_map = map; }

    std::shared_ptr<MapAnnotation> m_annotation;
    QString m_reuseIdentifier;
    QSizeF m_size = kPinSize;
    QPointF m_centerOffset{0, -kPinSize.height() / 2};
    bool m_canShowCallout = false;
    bool m_selected = false;
    QImage m_image;
    MapView *m_map = nullptr; // the map that holds the view; it clears this before it lets go
    // The map's own standard pin, as made: the map draws one shared picture for all of them.
    bool m_standard = false;
    QPixmap m_rendered;
    qreal m_renderedRatio = 0;
    bool m_dirty = true;
};

} // namespace platform
