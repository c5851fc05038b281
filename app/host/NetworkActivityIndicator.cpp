#include "app/host/NetworkActivityIndicator.h"

#include <QCursor>
#include <QGuiApplication>

namespace svk {

NetworkActivityIndicator &NetworkActivityIndicator::shared()
{
    static NetworkActivityIndicator indicator;
    return indicator;
}

void NetworkActivityIndicator::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Override cursors stack: exactly one is pushed while visible.
    if (visible)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace svk
