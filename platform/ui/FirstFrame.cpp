#include "platform/ui/FirstFrame.h"

#include "platform/ui/XReply.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>

namespace platform {

namespace {

// The visual of the screens whose id is `id`, if any.
const xcb_visualtype_t *findVisual(xcb_connection_t *connection, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id)
                    return visuals.data;
            }
        }
    }
    return nullptr;
}

// True when the server keeps a pixmap of `depth` as 32-bit pixels of 0x00RRGGBB in the host's byte
// order (`visual` naming the colours), as a QImage of Format_RGB32 holds them: the image's bytes
// can then go to the server as they are.
bool takesRgb32(xcb_connection_t *connection, uint8_t depth, const xcb_visualtype_t *visual)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const bool hostLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittleEndian)
        return false;
    if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000u
        || visual->green_mask != 0x00ff00u || visual->blue_mask != 0x0000ffu)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

void drawFirstFrame(QWidget *window)
{
    // Only the X platform's windows are X windows (the offscreen platform answers for X too).
    if (!window || !window->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());

    XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!geometry || !attributes)
        return;
    // Translucent windows (depth 32) and unusual visuals keep the toolkit's first paint.
    const xcb_visualtype_t *visual = findVisual(connection, attributes->visual);
    if (geometry->depth != 24 || !visual || !takesRgb32(connection, geometry->depth, visual))
        return;

    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || image.width() > 0xffff || image.height() > 0xffff)
        return;
    const auto width = static_cast<uint16_t>(image.width());
    const auto height = static_cast<uint16_t>(image.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, geometry->depth, pixmap, id, width, height);
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, pixmap, 0, nullptr);
    // In bands of rows that each fit in one request (the put-image request's head is 24 bytes).
    const auto bytesPerLine = static_cast<uint32_t>(image.bytesPerLine());
    const uint32_t requestBytes = xcb_get_maximum_request_length(connection) * 4u;
    const uint32_t rowsPerBand = std::max<uint32_t>(1, (requestBytes - 24u) / bytesPerLine);
    for (uint32_t row = 0; row < height; row += rowsPerBand) {
        const auto rows = static_cast<uint16_t>(std::min<uint32_t>(rowsPerBand, height - row));
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context, width, rows, 0, static_cast<int16_t>(row),
                      0, geometry->depth, rows * bytesPerLine, image.constScanLine(static_cast<int>(row)));
    }
    // The window keeps the pixmap for as long as it is its background.
    const uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    xcb_free_gc(connection, context);
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
}

} // namespace platform
