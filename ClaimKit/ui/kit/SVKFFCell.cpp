/*
 * Builds a list row in code and fills it from a data source. The constructor makes the labels and
 * the radio mark and lays them out; setting a data source stores it and copies its texts into the
 * labels. Selection arrives separately through setSelected() and changes the mark's image, so new
 * data leaves the mark as it was.
 */
#include "ClaimKit/ui/kit/SVKFFCell.h"

#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NibRegistry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ck {

void SVKFFCell::registerNib()
{
    // The cell is its own nib: the factory returns a whole cell, not an inner view to be placed in
    // one.
    platform::NibRegistry::registerNib(QStringLiteral("SVKFFCell"), [] { return new SVKFFCell; });
}

SVKFFCell::SVKFFCell(QWidget *parent) : platform::TableViewCell(parent)
{
    m_titleLabel = makeKitLabel(this, SVKFFFont::Regular.font(kit::SelectableCell::titleSize), SVKFFColor::darkText(),
                                QStringLiteral("titleLabel"));
    m_subtitleLabel = makeKitLabel(this, SVKFFFont::Regular.font(kit::SelectableCell::detailSize), SVKFFColor::darkBlue(),
                                   QStringLiteral("subtitleLabel"), 1);
    m_valueLabel = makeKitLabel(this, SVKFFFont::Regular.font(kit::SelectableCell::detailSize), SVKFFColor::darkBlue(),
                                QStringLiteral("valueLabel"), 1);
    m_selectionImageView = new platform::ImageView(this);
    m_selectionImageView->setObjectName(QStringLiteral("selectionImageView"));
    const int imageSize = int(kit::SelectableCell::imageSize);
    m_selectionImageView->setFixedSize(imageSize, imageSize);
    // A new cell shows the unselected mark until setSelected() swaps it.
    m_selectionImageView->setImage(imageInFrameworkWithNamed(QStringLiteral("radio-unchecked")));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The stretches above and below centre the title and subtitle as a group, or the title alone
    // when the subtitle is hidden.
    texts->addStretch();
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);
    texts->addStretch();
    auto *row = new QHBoxLayout(this);
    const int margin = int(kit::SelectableCell::sideMargin);
    row->setContentsMargins(margin, 0, margin, 0);
    row->setSpacing(margin / 2);
    row->addWidget(m_selectionImageView);
    // The stretch factor gives the texts the spare width, which keeps the value at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(m_valueLabel);
}

void SVKFFCell::setDataSource(std::shared_ptr<const SVKFFCellDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void SVKFFCell::reloadData()
{
    if (!m_dataSource)
        return;
    m_titleLabel->setText(m_dataSource->titleText());
    // A missing text becomes an empty one, which clears what a reused cell showed for its previous
    // record.
    m_subtitleLabel->setText(m_dataSource->subtitleText().value_or(QString()));
    // A missing subtitle and an empty one count the same: the label is hidden and gives up its
    // place in the layout.
    m_subtitleLabel->setVisible(!m_subtitleLabel->text().isEmpty());
    m_valueLabel->setText(m_dataSource->valueText().value_or(QString()));
}

void SVKFFCell::setSelected(bool selected, bool animated)
{
    platform::TableViewCell::setSelected(selected, animated);
    // The mark changes at once, whether or not the selection is animated.
    m_selectionImageView->setImage(
        imageInFrameworkWithNamed(selected ? QStringLiteral("radio-checked") : QStringLiteral("radio-unchecked")));
}

} // namespace ck
