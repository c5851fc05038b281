#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A store of small secrets (tokens, identifiers), one item per key. Every call is synchronous and
// may be made from any thread.
class SecretStore {
public:
    // What became of a write or a removal.
    enum class Outcome {
        Done,    // written; for a removal, the item is gone (also when it never existed)
        Failed,  // the store refused it or could not be asked: nothing was done
        Unknown, // the call stopped waiting while it was under way: it may have been done or not,
                 // or still be done; nothing a caller may act on as a failure
    };

    // Why a read yielded none.
    enum class ReadError {
        NotFound,   // there is no such item
        NotText,    // text() only: the item is there, and its bytes are not valid UTF-8
        Unreadable, // the store refused the read, could not be asked or gave no answer in time: the
                    // item may well be there
    };

    virtual ~SecretStore() = default;

    // Replaces the item `key` with `data`.
    virtual Outcome setData(const QByteArray &data, const QString &key) = 0;
    // The item's bytes; none when there is no such item or it cannot be read, and then `error`,
    // when given, says which.
    virtual std::optional<QByteArray> data(const QString &key, ReadError *error = nullptr) = 0;
    // Deletes the item `key`.
    virtual Outcome remove(const QString &key) = 0;
    // Deletes every item of this store: Done when every one is gone, Failed when one may remain,
    // Unknown when none failed but one's removal is not known.
    virtual Outcome clear() = 0;

    // The text form: UTF-8 bytes without terminator. text() yields none for an absent item, for one
    // that cannot be read and for bytes that are not valid UTF-8; `error`, when given, says which.
    virtual Outcome setText(const QString &text, const QString &key);
    virtual std::optional<QString> text(const QString &key, ReadError *error = nullptr);
};

} // namespace platform
