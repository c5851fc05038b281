#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

struct Notification {
    QString name;
    const void *sender = nullptr; // the posting object, compared by address only
    QVariantMap userInfo;
};

// The default notification centre: named notifications delivered synchronously on the posting
// thread to every observer of that name whose sender filter matches (nullptr: any sender).
// Observers added or removed during a delivery and posts from several threads at once are safe;
// an observer removed during a delivery is not called after its removal.
class NotificationCenter {
public:
    using Token = std::shared_ptr<void>;
    using Block = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    NotificationCenter();
    ~NotificationCenter();

    // Returns a token; removeObserver(token) stops delivery. `owner` (optional) groups observers
    // so that removeObserver(owner) removes all of them.
    Token addObserver(const QString &name, const void *sender, Block block, const void *owner = nullptr);
    void removeObserver(const Token &token);
    void removeObserver(const void *owner);

    void post(const QString &name, const void *sender = nullptr, const QVariantMap &userInfo = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
