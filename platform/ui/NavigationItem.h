#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace platform {

class BarButtonItem;

// What a screen shows in the navigation bar while it is on top: a title (its controller's title
// when empty), bar buttons on the left and right, and whether the back button shows. Owned by
// its view controller; it owns its bar button items (replaced items are deleted).
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The back button's title on the screen pushed above this one (empty: this one's title,
    // or "Tilbake").
    QString backButtonTitle() const { return m_backButtonTitle; }
    void setBackButtonTitle(const QString &title);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

    const std::vector<BarButtonItem *> &leftBarButtonItems() const { return m_left; }
    const std::vector<BarButtonItem *> &rightBarButtonItems() const { return m_right; }
    BarButtonItem *leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    BarButtonItem *rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    // Take ownership of the items; nullptr clears.
    void setLeftBarButtonItem(BarButtonItem *item);
    void setRightBarButtonItem(BarButtonItem *item);
    void setLeftBarButtonItems(std::vector<BarButtonItem *> items);
    void setRightBarButtonItems(std::vector<BarButtonItem *> items);

signals:
    void changed();

private:
    void replace(std::vector<BarButtonItem *> &slot, std::vector<BarButtonItem *> items);

    QString m_title;
    QString m_backButtonTitle;
    bool m_hidesBackButton = false;
    std::vector<BarButtonItem *> m_left;
    std::vector<BarButtonItem *> m_right;
};

} // namespace platform
