#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform {

// The bubble a selected annotation view shows above itself: the title in bold, the subtitle
// under it, and a point down to the view. Kept inside `bounds` sideways; the point stays on the
// view.
class CalloutBubble {
public:
    CalloutBubble(QString title, QString subtitle, const QFont &font);

    // The bubble's rectangle (without its point) when it points at `anchor` (the top middle of the
    // view) within `bounds`.
    QRectF frame(QPointF anchor, const QRectF &bounds) const;
    void paint(QPainter &painter, QPointF anchor, const QRectF &bounds) const;

private:
    QString m_title;
    QString m_subtitle;
    QFont m_titleFont;
    QFont m_subtitleFont;
};

} // namespace platform
