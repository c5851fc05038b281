#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace platform {

class ReusableView;

// Registrations and free views of one table or collection view. A view leaves the pool when it
// is dequeued and goes back when its row scrolls away, so a long list holds about one screen of
// views. Main thread only.
class ReusePool {
public:
    using Factory = std::function<ReusableView *()>;

    ReusePool() = default;
    ReusePool(const ReusePool &) = delete;
    ReusePool &operator=(const ReusePool &) = delete;
    ~ReusePool();

    void registerFactory(const QString &identifier, Factory factory);
    // Views of `identifier` come from the nib `nibName` (NibRegistry).
    void registerNib(const QString &nibName, const QString &identifier);
    bool isRegistered(const QString &identifier) const;

    // A free view of `identifier` (after prepareForReuse()) or a new one, a child of `parent`;
    // nullptr when the identifier is not registered or its factory gives no reusable view. When
    // `preferred` is among the free views of `identifier`, it is the one taken.
    ReusableView *dequeue(const QString &identifier, QWidget *parent, const ReusableView *preferred = nullptr);
    // Takes a view back (hidden). A view without identifier is deleted instead.
    void enqueue(ReusableView *view);
    int freeCount() const;
    void clear();

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, std::vector<QPointer<ReusableView>>> m_free;
};

} // namespace platform
