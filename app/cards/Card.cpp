/*
 * Implements the card's construction and its value equality, in which URLs, flag and priority
 * compare exactly and texts by canonical form.
 */
#include "app/cards/Card.h"

namespace svk {

namespace {
bool sameText(const QString &a, const QString &b)
{
    // Identical strings return here and skip building two normalized copies.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
} // namespace

Card::Card(QString title, QUrl cardURL, std::optional<QUrl> detailURL, bool alwaysAllowDetail, QString systemName,
           qint64 priority)
    : m_title(std::move(title))
    , m_cardURL(std::move(cardURL))
    , m_detailURL(std::move(detailURL))
    , m_alwaysAllowDetail(alwaysAllowDetail)
    , m_systemName(std::move(systemName))
    , m_priority(priority)
{
}

// Leaves the detail URL unset, which does not compare equal to a set but empty one.
Card::Card(QString title, QUrl cardURL, bool alwaysAllowDetail, QString systemName, qint64 priority)
    : Card(std::move(title), std::move(cardURL), std::nullopt, alwaysAllowDetail, std::move(systemName), priority)
{
}

bool Card::operator==(const Card &other) const
{
    // Texts come last, since they may need normalizing.
    return m_cardURL == other.m_cardURL && m_detailURL == other.m_detailURL
        && m_alwaysAllowDetail == other.m_alwaysAllowDetail && m_priority == other.m_priority
        && sameText(m_systemName, other.m_systemName) && sameText(m_title, other.m_title);
}

} // namespace svk
