#pragma once

#include "ClaimKit/processguide/document/ProccessguideChoice.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

class IncidentReporter;

// What the multi-image chooser shows and records, without the widgets: the pictures of a
// process-guide question's answer alternatives in the order of their sequence, under the
// question's label, three to a row; a tap records the picked alternative's code as the answer.
// The chooser screen makes one from the question of the event it was given. Main thread.
class MultiImageChooserModel {
public:
    // One answer alternative as the chooser needs it.
    struct Alternative {
        QString code;
        int sequence = 0;
        std::optional<QImage> image; // decoded from the alternative's picture
    };

    static constexpr int kItemsPerRow = 3;
    static constexpr qreal kSectionInset = 25; // on all four sides
    static constexpr qreal kMinimumLineSpacing = 25;

    // `alternatives` none: the event carried no question or no alternatives list.
    MultiImageChooserModel(QString questionCode, std::optional<QString> headerLabel,
                           std::optional<std::vector<Alternative>> alternatives);

    // Picture i is the image of alternative i in sequence order. Empty when an alternative has no
    // picture (all or nothing: a picture must stand for the alternative at its place).
    const std::vector<QImage> &images() const { return m_images; }
    const std::optional<QString> &headerLabel() const { return m_headerLabel; }
    // A square cell: three to a row across the main screen's width, with the insets between.
    static QSizeF itemSize(qreal mainScreenWidth);

    // The customer picked picture `index`: stores the alternative's code as the question's answer
    // in the claim's current report and returns the choice; none for an index with no alternative.
    std::optional<ProccessguideChoice> choose(IncidentReporter &claim, int index) const;

private:
    QString m_questionCode;
    std::optional<QString> m_headerLabel;
    std::optional<std::vector<Alternative>> m_alternatives; // in sequence order
    std::vector<QImage> m_images;
};

} // namespace ck
