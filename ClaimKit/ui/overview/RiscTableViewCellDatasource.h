#pragma once

#include "ClaimKit/ui/overview/ClaimStatusViewPresentable.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// The content of one insurance card: its texts, illustration, colour and active claims. A value,
// taken from the risk when the card is filled.
class RiscTableViewCellDatasource {
public:
    virtual ~RiscTableViewCellDatasource() = default;
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
    virtual QString type() const = 0;
    virtual QString leftTitle() const = 0;
    virtual std::optional<QString> rightTitle() const = 0;
    virtual QString leftTitleValue() const = 0;
    virtual std::optional<QString> rightTitleValue() const = 0;
    // The name of an image in the framework's bundle.
    virtual QString illustrationAssetName() const = 0;
    virtual QColor colorScheme() const = 0;
    virtual std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> claimStatusViewPresenters() const = 0;
    // Not shown; both cards answer false.
    virtual bool reservedFlag() const { return false; }
};

} // namespace ck
