/*
 * Holds what a screen shows in the navigation bar and announces edits through changed(), which
 * every setter emits even when the value stays the same. The bar button setters all end in
 * replace(), which swaps the items of one side, deletes the dropped ones and relays the signals of
 * the new ones.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

namespace platform {

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{
}

void NavigationItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setBackButtonTitle(const QString &title)
{
    m_backButtonTitle = title;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    replace(m_left, item ? std::vector<BarButtonItem *>{item} : std::vector<BarButtonItem *>{});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    replace(m_right, item ? std::vector<BarButtonItem *>{item} : std::vector<BarButtonItem *>{});
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItem *> items) { replace(m_left, std::move(items)); }

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItem *> items) { replace(m_right, std::move(items)); }

void NavigationItem::replace(std::vector<BarButtonItem *> &slot, std::vector<BarButtonItem *> items)
{
    for (BarButtonItem *old : slot) {
        // An item that is also in the new list must survive; a dropped one goes only once control
        // is back in the event loop.
        if (std::find(items.begin(), items.end(), old) == items.end())
            old->deleteLater();
    }
    slot = std::move(items);
    for (BarButtonItem *item : slot) {
        item->setParent(this);
        // An item set again is already connected; without UniqueConnection it would relay each of
        // its changes twice.
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    }
    emit changed();
}

} // namespace platform
