/*
 * Builds a claim row's content in code, registers the builder under the nib name and loads it when
 * a row is constructed. registerNib() must therefore run before the first row is made. The builder
 * and the constructor are tied together by object names alone: a label renamed in one place but
 * not the other ends in a fatal error at construction.
 */
#include "ClaimKit/ui/overview/ClaimStatusView.h"

#include "ClaimKit/ui/kit/NibLoadableView.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "platform/core/FatalError.h"
#include "platform/ui/NibRegistry.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace ck {

namespace {

using Metrics = kit::ClaimsList;

// The nib: the index in a narrow column on the left; number and date on the first line, the
// description below them.
QWidget *makeClaimStatusViewNib()
{
    // Made without a parent; the row that loads it takes ownership through setParent().
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, SVKFFColor::offWhite());
    root->setPalette(palette);
    auto *grid = new QGridLayout(root);
    grid->setContentsMargins(Metrics::rowPadding, Metrics::rowPadding, Metrics::rowPadding, Metrics::rowPadding);
    grid->setHorizontalSpacing(Metrics::rowPadding);
    grid->setVerticalSpacing(2);
    platform::Label *index = cardstyle::label(root, QStringLiteral("claimIndex"), SVKFFFont::Bold, Metrics::indexSize);
    // The fixed width makes the texts beside the index start at the same x in each row, whatever
    // the number's length.
    index->setFixedWidth(Metrics::indexWidth);
    index->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The index spans both grid rows, so the description starts beside it and not beneath it.
    grid->addWidget(index, 0, 0, 2, 1);
    grid->addWidget(cardstyle::label(root, QStringLiteral("claimNumberLabel"), SVKFFFont::Bold, Metrics::textSize), 0, 1);
    platform::Label *date = cardstyle::label(root, QStringLiteral("reportedAtDateLabel"), SVKFFFont::Regular, Metrics::textSize);
    date->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(date, 0, 2);
    grid->addWidget(cardstyle::label(root, QStringLiteral("incidentDescriptionLabel"), SVKFFFont::Regular, Metrics::textSize),
                    1, 1, 1, 2);
    // Column 1 takes the spare width, which pushes the date in column 2 to the right edge.
    grid->setColumnStretch(1, 1);
    return root;
}

platform::Label *outlet(QWidget *view, const char *name)
{
    // Stops at once on a missing name, so the accessors need no null check after construction.
    auto *label = view->findChild<platform::Label *>(QLatin1String(name));
    if (!label)
        platform::fatalError(QStringLiteral("ClaimStatusView has no outlet ") + QLatin1String(name));
    return label;
}

} // namespace

void ClaimStatusView::registerNib()
{
    // Hands over the builder function itself; no widget is created here.
    platform::NibRegistry::registerNib(QStringLiteral("ClaimStatusView"), makeClaimStatusViewNib);
}

ClaimStatusView::ClaimStatusView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ClaimStatusView"));
    m_view = NibLoadableView::loadViewFromNib(this);
    m_view->setParent(this);
    auto *edges = new QVBoxLayout(this);
    edges->setContentsMargins(0, 0, 0, 0);
    edges->addWidget(m_view);
    m_claimIndex = outlet(m_view, "claimIndex");
    m_claimNumberLabel = outlet(m_view, "claimNumberLabel");
    m_reportedAtDateLabel = outlet(m_view, "reportedAtDateLabel");
    m_incidentDescriptionLabel = outlet(m_view, "incidentDescriptionLabel");
}

} // namespace ck
