/*
 * Builds the insurance card's widgets once, in the constructor, and afterwards only changes their
 * content. Setting a data source stores it and runs the fill, which writes every text, the image,
 * the border colour and the claim rows. Because a table reuses its cells, the fill has to
 * overwrite whatever the previous risk left behind. The fill ends by announcing new geometry,
 * since another number of claims changes the row's height.
 */
#include "ClaimKit/ui/overview/RiscTableViewCell.h"

#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFModuleView.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "platform/ui/ImageView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ck {

using Metrics = kit::InsuranceCard;

RiscTableViewCell::RiscTableViewCell(QWidget *parent) : platform::TableViewCell(parent)
{
    setObjectName(QStringLiteral("RiscTableViewCell"));
    setSelectionStyle(SelectionStyle::None);
    auto *outer = new QVBoxLayout(this);
    // These margins lie inside the row, so the space around the card counts towards the row's
    // height.
    outer->setContentsMargins(Metrics::outerMargin, Metrics::verticalGap, Metrics::outerMargin, Metrics::verticalGap);

    m_moduleView = new SVKFFModuleView(this);
    m_moduleView->setObjectName(QStringLiteral("moduleView"));
    // With this on, Qt fills the view with its palette's Window colour before painting, which is
    // how the white set below gets on screen.
    m_moduleView->setAutoFillBackground(true);
    QPalette palette = m_moduleView->palette();
    palette.setColor(QPalette::Window, SVKFFColor::white());
    m_moduleView->setPalette(palette);
    outer->addWidget(m_moduleView);

    auto *card = new QVBoxLayout(m_moduleView);
    const int inset = Metrics::padding;
    card->setContentsMargins(inset, inset, inset, inset);
    card->setSpacing(Metrics::columnSpacing);

    auto *top = new QHBoxLayout;
    top->setSpacing(Metrics::columnSpacing);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::spacing);
    m_title = cardstyle::label(m_moduleView, QStringLiteral("title"), SVKFFFont::Bold, Metrics::titleSize);
    m_subtitle = cardstyle::label(m_moduleView, QStringLiteral("subtitle"), SVKFFFont::Regular, Metrics::subtitleSize);
    m_type = cardstyle::label(m_moduleView, QStringLiteral("type"), SVKFFFont::Regular, Metrics::typeSize);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(m_type);
    // Takes up the spare height when the image is taller than the three texts, so that they stay
    // together at the top.
    texts->addStretch(1);
    // Only the texts stretch: they get the width that the fixed-size image leaves over.
    top->addLayout(texts, 1);
    m_insuranceImage = new platform::ImageView(m_moduleView);
    m_insuranceImage->setObjectName(QStringLiteral("insuranceImage"));
    m_insuranceImage->setFixedSize(Metrics::illustrationSize, Metrics::illustrationSize);
    top->addWidget(m_insuranceImage, 0, Qt::AlignTop);
    card->addLayout(top);

    auto *columns = new QGridLayout;
    columns->setHorizontalSpacing(Metrics::columnSpacing);
    columns->setVerticalSpacing(Metrics::spacing);
    m_leftTitle = cardstyle::label(m_moduleView, QStringLiteral("leftTitle"), SVKFFFont::Regular, Metrics::captionSize);
    m_rightTitle = cardstyle::label(m_moduleView, QStringLiteral("rightTitle"), SVKFFFont::Regular, Metrics::captionSize);
    m_leftTitleValue = cardstyle::label(m_moduleView, QStringLiteral("leftTitleValue"), SVKFFFont::Bold, Metrics::valueSize);
    m_rightTitleValue = cardstyle::label(m_moduleView, QStringLiteral("rightTitleValue"), SVKFFFont::Bold, Metrics::valueSize);
    // Captions go in row 0 and values in row 1, so each value stands under its own caption even if
    // one caption grows taller.
    columns->addWidget(m_leftTitle, 0, 0);
    columns->addWidget(m_rightTitle, 0, 1);
    columns->addWidget(m_leftTitleValue, 1, 0);
    columns->addWidget(m_rightTitleValue, 1, 1);
    // Equal stretch shares the width evenly as long as the texts fit: 300 points inside the
    // padding, less the 16 between the columns, gives 142 each.
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);
    card->addLayout(columns);

    m_claimsListView = new ClaimsListView(m_moduleView);
    card->addWidget(m_claimsListView);
}

// The source is stored before the fill because reloadData reads it from the member. Passing null
// drops the old source but leaves its texts on the card.
void RiscTableViewCell::setDataSource(std::shared_ptr<const RiscTableViewCellDatasource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void RiscTableViewCell::reloadData()
{
    if (!m_dataSource)
        return;
    // This copy of the shared pointer keeps the source alive to the end of the fill, even if the
    // member is replaced meanwhile.
    const auto source = m_dataSource;
    m_title->setText(source->title());
    m_subtitle->setText(source->subtitle());
    m_type->setText(source->type());
    m_leftTitle->setText(source->leftTitle());
    // A missing right column becomes empty text instead of being skipped; otherwise a reused cell
    // would still show the previous risk's caption.
    m_rightTitle->setText(source->rightTitle().value_or(QString()));
    m_leftTitleValue->setText(source->leftTitleValue());
    m_rightTitleValue->setText(source->rightTitleValue().value_or(QString()));
    m_insuranceImage->setImage(imageInFrameworkWithNamed(source->illustrationAssetName()));
    m_moduleView->setBorderColor(source->colorScheme());
    // Called for an empty list too, so that the claims of an earlier risk do not stay on the card.
    m_claimsListView->configure(source->claimStatusViewPresenters());
    // The row measures itself again from the new content.
    updateGeometry();
}

} // namespace ck
