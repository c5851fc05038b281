// The map's annotations: adding and removing them, their views (made, placed, reused) and the
// selection.
#include "platform/maps/MapView.h"

#include "platform/maps/WebMercator.h"

#include <algorithm>

namespace platform {

namespace {

// Views are made for annotations this far outside the view too, so a short pan finds them ready.
constexpr double kViewMargin = 64;
// Views kept for reuse under one identifier.
constexpr std::size_t kMaxReusable = 64;

} // namespace

// An annotation is known by its address: a null one or one already on the map is ignored, so
// adding it twice changes nothing. m_annotations keeps the order and m_views the view, and both
// must change together. The null view stays until makeView() fills it in.
void MapView::addAnnotation(const std::shared_ptr<MapAnnotation> &annotation)
{
    if (!annotation || m_views.contains(annotation.get()))
        return;
    m_annotations.push_back(annotation);
    m_views.emplace(annotation.get(), nullptr);
    update();
}

void MapView::addAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations)
{
    for (const auto &annotation : annotations)
        addAnnotation(annotation);
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation> &annotation)
{
    removeAnnotations({annotation});
}

// Null annotations and those not on the map are skipped, so a list may name the same one twice.
void MapView::removeAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations)
{
    for (const auto &annotation : annotations) {
        if (!annotation)
            continue;
        const auto entry = m_views.find(annotation.get());
        if (entry == m_views.end())
            continue;
        // Deselecting looks the view up in m_views to tell the delegate, so it has to come before
        // the entry is erased.
        if (m_selected == annotation)
            deselectAnnotation(annotation);
        // The view is moved out first because erasing the entry would otherwise destroy it. It is
        // null when the annotation never came into sight.
        std::unique_ptr<AnnotationView> view = std::move(entry->second);
        m_views.erase(entry);
        std::erase(m_annotations, annotation);
        if (view)
            recycle(std::move(view));
    }
    update();
}

void MapView::removeAllAnnotations()
{
    // annotations() returns a copy, so the loop in removeAnnotations() does not walk the vector it
    // erases from.
    removeAnnotations(annotations());
}

QList<std::shared_ptr<MapAnnotation>> MapView::annotations() const
{
    return QList<std::shared_ptr<MapAnnotation>>(m_annotations.begin(), m_annotations.end());
}

// Annotations already on the map are passed over by addAnnotation() but still count for the fit.
// Those without a valid coordinate are added and left out of the fit; when none has one, the
// region and the stored intent stay as they were.
void MapView::showAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations, bool animated)
{
    addAnnotations(annotations);
    QList<QPointF> points;
    for (const auto &annotation : annotations) {
        if (annotation && annotation->coordinate().isValid())
            points.append(WebMercator::project(annotation->coordinate()));
    }
    if (points.isEmpty())
        return;
    // Replaces an earlier intent, region included. It is stored before the fit is tried, so the
    // points are kept for a later resize even when fit() returns false.
    m_intent = Intent{std::nullopt, points};
    MapCamera target = camera();
    if (target.fit(points, m_annotationPadding))
        moveCamera(target, animated);
}

// Null stands for three cases: no annotation given, one that is not on the map, or one whose view
// has not been made yet.
AnnotationView *MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation> &annotation) const
{
    const auto entry = annotation ? m_views.find(annotation.get()) : m_views.end();
    return entry == m_views.end() ? nullptr : entry->second.get();
}

std::unique_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const QString &identifier)
{
    const auto pool = m_reusable.find(identifier);
    if (pool == m_reusable.end() || pool->second.empty())
        return nullptr;
    // Takes the view recycled last. It leaves the pool, so the caller owns it and it can't be
    // handed out twice.
    std::unique_ptr<AnnotationView> view = std::move(pool->second.back());
    pool->second.pop_back();
    return view;
}

// Detaches and resets the view before it can be pooled, so a dequeued one carries no map or
// selection over. A view without an identifier, or one beyond the 64 kept under its identifier, is
// destroyed on return. The view must not be null.
void MapView::recycle(std::unique_ptr<AnnotationView> view)
{
    view->setMap(nullptr);
    view->prepareForReuse();
    view->m_selected = false;
    if (view->reuseIdentifier().isEmpty())
        return;
    auto &pool = m_reusable[view->reuseIdentifier()];
    if (pool.size() < kMaxReusable)
        pool.push_back(std::move(view));
}

AnnotationView *MapView::makeView(const std::shared_ptr<MapAnnotation> &annotation)
{
    std::unique_ptr<AnnotationView> view;
    if (m_delegate)
        view = m_delegate->viewForAnnotation(*this, annotation);
    if (!view) {
        // The empty identifier means recycle() drops this view instead of pooling it.
        view = std::make_unique<AnnotationView>(annotation, QString());
        view->setCanShowCallout(true);
        view->m_standard = true;
    }
    // A view taken from the pool may still hold the annotation it served before.
    if (view->annotation() != annotation)
        view->setAnnotation(annotation);
    // The delegate may have changed the map meanwhile.
    const auto entry = m_views.find(annotation.get());
    // The annotation may be gone, or may have got a view from a nested call. The new view is then
    // given up, and the caller gets null or the view that is already there.
    if (entry == m_views.end() || entry->second) {
        recycle(std::move(view));
        return entry == m_views.end() ? nullptr : entry->second.get();
    }
    view->setMap(this);
    view->m_selected = false;
    view->m_dirty = true;
    entry->second = std::move(view);
    return entry->second.get();
}

// Makes the views that are lacking for annotations within reach, or for all with a valid
// coordinate when `everywhere` is set. Views already made are left alone.
void MapView::ensureViews(bool everywhere)
{
    // The delegate, called from makeView(), may call back into the map and end up here again; the
    // nested call does nothing and the outer loop carries on.
    if (m_makingViews)
        return;
    syncViewSize();
    m_makingViews = true;
    // A map of 320 x 240 reaches from -64 to 384 across and from -64 to 304 down.
    const QRectF reach = QRectF(rect()).adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin);
    // A copy: the delegate may add or remove annotations while it makes views.
    const std::vector<std::shared_ptr<MapAnnotation>> snapshot = m_annotations;
    for (const auto &annotation : snapshot) {
        // Looked up anew in each round, since an earlier delegate call may have removed this
        // annotation or given it a view.
        const auto entry = m_views.find(annotation.get());
        if (entry == m_views.end() || entry->second)
            continue;
        const QGeoCoordinate coordinate = annotation->coordinate();
        if (!coordinate.isValid())
            continue;
        if (everywhere || reach.contains(m_camera.viewPoint(coordinate)))
            makeView(annotation);
    }
    m_makingViews = false;
}

// Returns the views from back to front, leaving out those whose frame lies outside the widget. The
// selected one is kept even then, and goes last. Annotations at the same height keep the order
// they were added in, because the sort is stable.
std::vector<MapView::Placed> MapView::placedViews()
{
    std::vector<Placed> placed;
    placed.reserve(m_annotations.size());
    const QRectF bounds(rect());
    Placed selected{nullptr, {}, {}};
    for (const auto &annotation : m_annotations) {
        AnnotationView *view = m_views[annotation.get()].get();
        const QGeoCoordinate coordinate = annotation->coordinate();
        if (!view || !coordinate.isValid())
            continue;
        const QPointF point = m_camera.viewPoint(coordinate);
        const QRectF frame = view->frameAt(point);
        if (annotation == m_selected)
            selected = {view, point, frame};
        else if (frame.intersects(bounds))
            placed.push_back({view, point, frame});
    }
    // Southern pins in front of northern ones, the selected one in front of all.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.point.y() < b.point.y(); });
    if (selected.view)
        placed.push_back(selected);
    return placed;
}

AnnotationView *MapView::viewAt(QPointF point)
{
    ensureViews(false);
    const std::vector<Placed> placed = placedViews();
    // Walks from front to back, so where frames overlap the click goes to the one on top.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->frame.contains(point))
            return it->view;
    }
    return nullptr;
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation> &annotation, bool animated)
{
    (void)animated;
    if (!annotation || !m_views.contains(annotation.get()) || m_selected == annotation)
        return;
    // The old selection ends first, so the delegate hears of the deselection before the new
    // selection.
    if (m_selected)
        deselectAnnotation(m_selected);
    // An annotation that never came into sight has no view yet, so one is made wherever it lies.
    AnnotationView *view = viewForAnnotation(annotation);
    if (!view)
        view = makeView(annotation);
    // Happens when the annotation was removed while the delegate made its view; nothing is
    // selected then.
    if (!view)
        return;
    // The selection is in place before the delegate is told, so selectedAnnotations() is already
    // right inside its callback.
    m_selected = annotation;
    view->setSelected(true);
    update();
    if (m_delegate)
        m_delegate->didSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation> &annotation, bool animated)
{
    (void)animated;
    if (!annotation || annotation != m_selected)
        return;
    const std::shared_ptr<MapAnnotation> deselected = m_selected; // `annotation` may be m_selected itself
    // Cleared before the delegate is called, so it finds nothing selected.
    m_selected.reset();
    update();
    if (AnnotationView *view = viewForAnnotation(deselected)) {
        view->setSelected(false);
        if (m_delegate)
            m_delegate->didDeselectAnnotationView(*this, *view);
    }
}

QList<std::shared_ptr<MapAnnotation>> MapView::selectedAnnotations() const
{
    if (!m_selected)
        return {};
    return {m_selected};
}

} // namespace platform
