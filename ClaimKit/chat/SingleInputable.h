#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace ck {

// Reports that keep answers typed in the single-input screen.
class SingleInputable {
public:
    virtual ~SingleInputable() = default;
    QMap<QString, QVariant> singleInputStore;
};

} // namespace ck
