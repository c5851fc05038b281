#pragma once

#include "ClaimKit/ui/overview/RiscTableViewCellDatasource.h"

namespace ck {

class Risc;

// The stored values both card kinds share: every field is fixed when the card is made.
class RiscCardContent : public RiscTableViewCellDatasource {
public:
    QString title() const override { return m_title; }
    QString subtitle() const override { return m_subtitle; }
    QString type() const override { return m_type; }
    QString leftTitle() const override { return m_leftTitle; }
    std::optional<QString> rightTitle() const override { return m_rightTitle; }
    QString leftTitleValue() const override { return m_leftTitleValue; }
    std::optional<QString> rightTitleValue() const override { return m_rightTitleValue; }
    QString illustrationAssetName() const override { return m_illustrationAssetName; }
    QColor colorScheme() const override { return m_colorScheme; }
    std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> claimStatusViewPresenters() const override
    {
        return m_claimStatusViewPresenters;
    }

protected:
    // The risk's active claims, earliest reported first, numbered from 1.
    static std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> activeClaimsOf(const std::shared_ptr<Risc> &risc);
    // The risk's expiry date as "dd.MM.yyyy"; the empty text without one.
    static QString expiryDateOf(const Risc &risc);
    // The product coverage name of the risk's first coverage, if it has one.
    static std::optional<QString> firstCoverageNameOf(const Risc &risc);

    QString m_title;
    QString m_subtitle;
    QString m_type;
    QString m_leftTitle;
    std::optional<QString> m_rightTitle;
    QString m_leftTitleValue;
    std::optional<QString> m_rightTitleValue;
    QString m_illustrationAssetName;
    QColor m_colorScheme;
    std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> m_claimStatusViewPresenters;
};

} // namespace ck
