/*
 * Sorts a question's answer alternatives once, at construction, and takes the pictures from the
 * sorted list, so that a picture's index is also the index of its alternative when a tap is turned
 * into the stored answer.
 */
#include "ClaimKit/capture/MultiImageChooserModel.h"

#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/Logger.h"

#include <algorithm>

namespace ck {

MultiImageChooserModel::MultiImageChooserModel(QString questionCode, std::optional<QString> headerLabel,
                                               std::optional<std::vector<Alternative>> alternatives)
    : m_questionCode(std::move(questionCode)), m_headerLabel(std::move(headerLabel)), m_alternatives(std::move(alternatives))
{
    if (!m_alternatives) {
        CK_LOG_DEBUG(QStringLiteral("No images to display"));
        return;
    }
    // Must come before the pictures are gathered. Stable, so alternatives with equal sequence keep
    // the order they were given in.
    std::stable_sort(m_alternatives->begin(), m_alternatives->end(),
                     [](const Alternative &a, const Alternative &b) { return a.sequence < b.sequence; });
    for (const Alternative &alternative : *m_alternatives) {
        if (!alternative.image) {
            // Only the pictures are dropped; the alternatives stay, and choose() checks its index
            // against those.
            m_images.clear();
            CK_LOG_DEBUG(QStringLiteral("No images to display"));
            return;
        }
        m_images.push_back(*alternative.image);
    }
}

QSizeF MultiImageChooserModel::itemSize(qreal mainScreenWidth)
{
    // Three cells have four insets around them: a width of 400 gives (400 - 25 * 4) / 3 = 100.
    const qreal side = (mainScreenWidth - kSectionInset * (kItemsPerRow + 1)) / kItemsPerRow;
    return {side, side};
}

std::optional<ProccessguideChoice> MultiImageChooserModel::choose(IncidentReporter &claim, int index) const
{
    if (!m_alternatives || index < 0 || std::size_t(index) >= m_alternatives->size())
        return std::nullopt;
    const Alternative &picked = (*m_alternatives)[std::size_t(index)];
    // The code, not the label or value, whatever the question's own data type.
    const ProccessguideChoice choice{DataType::String, m_questionCode, {picked.code}, ProcessguideQuestionControlType::MultiImage, std::nullopt};
    claim.storeProcessguideChoiceForCurrentReport(choice);
    CK_LOG_DEBUG(QStringLiteral("Selected: ") + picked.code);
    return choice;
}

} // namespace ck
