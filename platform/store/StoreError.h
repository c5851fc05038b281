#pragma once

#include <QString>

namespace platform {

// Why a store operation failed.
struct StoreError {
    enum class Kind {
        Sqlite,          // SQLite reported an error (code holds its result code)
        Validation,      // a required value is missing, or a Deny rule holds an object back
        UnknownProperty, // a key path names nothing in the model
        NoStore,         // the context has no coordinator, or the store was closed
    };

    Kind kind = Kind::Sqlite;
    int code = 0;
    QString message;

    QString localizedDescription() const { return message; }
};

} // namespace platform
