#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

namespace ck {

// The camera's live picture: the latest frame of the capture session's preview sink, scaled to
// fit the view with its proportions kept, on black. A frame is painted by the view itself, so the
// picture shows in a window of its own and in an offscreen one alike. Main thread only.
class CameraPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit CameraPreviewView(QWidget *parent = nullptr);

    // The session's sink (owned by the session, which outlives the screen's use); null: nothing.
    void setVideoSink(QVideoSink *sink);
    QVideoSink *videoSink() const;
    // How many frames have arrived, and the last one.
    int frameCount() const { return m_frames; }
    const QImage &currentFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void show(const QVideoFrame &frame);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_connection;
    QImage m_frame;
    int m_frames = 0;
};

} // namespace ck
