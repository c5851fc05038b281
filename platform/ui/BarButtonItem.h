#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// A button of a navigation bar: a title (the system items carry the platform's Norwegian titles),
// an enabled state and the action it runs when tapped. Owned by its navigation item.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    enum class SystemItem { Done, Cancel, Save, Close, Add, Edit };

    BarButtonItem(QString title, std::function<void()> action, QObject *parent = nullptr);
    BarButtonItem(SystemItem item, std::function<void()> action, QObject *parent = nullptr);

    static QString titleFor(SystemItem item);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Runs the action (the bar calls this on a tap of an enabled item).
    void trigger();

signals:
    void changed();

private:
    QString m_title;
    std::function<void()> m_action;
    bool m_enabled = true;
};

} // namespace platform
