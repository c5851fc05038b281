#pragma once

#include <QPixmap>
#include <QWidget>

namespace platform {

// Shows an image scaled by its content mode; its natural size is the image's size in points.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    ContentMode m_mode = ContentMode::ScaleAspectFit;
};

} // namespace platform
