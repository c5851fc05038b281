/*
 * Holds the state of one bar button and reports edits to it: the setters emit changed() only when
 * the value differs, so a listener that writes the same value back starts no loop. The constructor
 * for system items hands its fixed title to the titled constructor.
 */
#include "platform/ui/BarButtonItem.h"

namespace platform {

BarButtonItem::BarButtonItem(QString title, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(SystemItem item, std::function<void()> action, QObject *parent)
    : BarButtonItem(titleFor(item), std::move(action), parent)
{
}

QString BarButtonItem::titleFor(SystemItem item)
{
    switch (item) {
    case SystemItem::Done:
        return QStringLiteral("Ferdig");
    case SystemItem::Cancel:
        return QStringLiteral("Avbryt");
    case SystemItem::Save:
        return QStringLiteral("Lagre");
    case SystemItem::Close:
        return QStringLiteral("Lukk");
    case SystemItem::Add:
        return QStringLiteral("+");
    case SystemItem::Edit:
        return QStringLiteral("Rediger");
    }
    return {};
}

void BarButtonItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::trigger()
{
    // Calling an empty std::function throws, so a button made without an action ignores the tap,
    // as a disabled one does.
    if (m_enabled && m_action)
        m_action();
}

} // namespace platform
