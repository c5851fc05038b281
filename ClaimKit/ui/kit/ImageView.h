#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace ck {

// Shows an image scaled to fit its bounds, centred, its proportions kept; nothing without one.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);

    const std::optional<QImage> &image() const { return m_image; }
    void setImage(std::optional<QImage> image);
    // Rounds the top corners, for an image across the top of a rounded box.
    void setTopCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_image;
    qreal m_topCornerRadius = 0;
};

} // namespace ck
