#pragma once

#include <QJsonObject>

namespace ck {

// A record that writes itself as a JSON object for the back end.
class JSONConvertable {
public:
    virtual ~JSONConvertable() = default;
    virtual QJsonObject toJSON() const = 0;
};

} // namespace ck
