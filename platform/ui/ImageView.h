#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace platform {

// Shows an image scaled by its content mode (aspect fit unless told otherwise); nothing without
// one. Its natural size is the image's size in points.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QImage &image, QWidget *parent = nullptr);

    // Unset while the view shows nothing; a null image counts as none.
    const std::optional<QImage> &image() const { return m_image; }
    void setImage(std::optional<QImage> image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    // Rounds the top corners, for an image across the top of a rounded box.
    void setTopCornerRadius(qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_image;
    ContentMode m_mode = ContentMode::ScaleAspectFit;
    qreal m_topCornerRadius = 0;
};

} // namespace platform
