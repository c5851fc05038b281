#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A store of small secrets (tokens, identifiers), one item per key. Every call is synchronous and
// may be made from any thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Replaces the item `key` with `data`. False when the store refused the write.
    virtual bool setData(const QByteArray &data, const QString &key) = 0;
    // The item's bytes; none when there is no such item or it cannot be read.
    virtual std::optional<QByteArray> data(const QString &key) = 0;
    // Deletes the item `key`; true when it is gone afterwards (also when it never existed).
    virtual bool remove(const QString &key) = 0;
    // Deletes every item of this store.
    virtual bool clear() = 0;

    // The text form: UTF-8 bytes without terminator. text() yields none for an absent item and for
    // bytes that are not valid UTF-8.
    virtual bool setText(const QString &text, const QString &key);
    virtual std::optional<QString> text(const QString &key);
};

} // namespace platform
