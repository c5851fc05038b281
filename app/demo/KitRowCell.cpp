/*
 * Lays out a table row with a title above a wrapping detail text. configure() derives both from
 * the row number alone and overwrites both, so a cell can be reused for another row.
 */
#include "app/demo/KitRowCell.h"

#include <platform/ui/Label.h>

#include <QLocale>
#include <QVBoxLayout>

namespace svk {

namespace {
// Texts of every length the kit must lay out: short, long, a word longer than a line, emoji and
// right-to-left script.
const char *const kDetails[] = {
    "Kort tekst.",
    "Denne raden har litt mer tekst, som brytes over flere linjer når den ikke får plass på én.",
    "Forsikringsskadebehandlingsprosedyrebeskrivelsesdokumentasjonsarkivet er ett langt ord.",
    "Bilen er hentet 🚗 og verkstedet har fått beskjed ✅",
    "مرحبا – en linje med tekst fra høyre mot venstre.",
    "To linjer:\nførste og andre.",
};
} // namespace

KitRowCell::KitRowCell(QWidget *parent)
    : platform::TableViewCell(parent)
    , m_title(new platform::Label(this))
    , m_detail(new platform::Label(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(4);
    QFont titleFont = font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("kitRowTitle"));
    QFont detailFont = font();
    detailFont.setPixelSize(14);
    m_detail->setFont(detailFont);
    m_detail->setTextColor(QColor(0x6d, 0x6d, 0x72));
    // Without a line limit the detail text wraps, and the row's height follows from its text and
    // width.
    m_detail->setNumberOfLines(0);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
}

void KitRowCell::configure(int row)
{
    const QLocale norwegian(QStringLiteral("nb_NO"));
    // Rows count from zero but are shown from one. The Norwegian locale groups the digits, so row
    // 999 reads "Rad 1 000".
    m_title->setText(QStringLiteral("Rad %1").arg(norwegian.toString(row + 1)));
    // The six texts take turns: row 7 gets 7 % 6 = 1, the second one. They are UTF-8 bytes, hence
    // fromUtf8.
    m_detail->setText(QString::fromUtf8(kDetails[row % std::size(kDetails)]));
}

QString KitRowCell::title() const { return m_title->text(); }

} // namespace svk
