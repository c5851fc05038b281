/*
 * Shows the kit's widgets in a panel above a long table, with this controller as the table's data
 * source and delegate. Send, the date picker and row selection all report through the one status
 * label. The keyboard observers live from viewDidAppear to viewWillDisappear and change the
 * table's insets. viewDidLoad makes the panel before the table, so the status label exists when a
 * row can be selected.
 */
#include "app/demo/KitViewController.h"

#include "app/demo/KitCarouselViewController.h"
#include "app/demo/KitDatePickerViewController.h"
#include "app/demo/KitRowCell.h"

#include <platform/ui/ActivityIndicator.h>
#include <platform/ui/BarButtonItem.h>
#include <platform/ui/Button.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/Keyboard.h>
#include <platform/ui/Label.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/NavigationItem.h>
#include <platform/ui/NibRegistry.h>
#include <platform/ui/TableView.h>
#include <platform/ui/TextField.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace svk {

namespace {
const QColor kTint(0x00, 0x7a, 0xff);

// A small round badge standing in for a bundle image.
QPixmap badge()
{
    // Drawn at 88 pixels and shown at ratio 2, the badge measures 44 by 44, the fixed size of its
    // image view.
    QPixmap pixmap(88, 88);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xfd, 0xd2, 0x74));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 80, 80));
    painter.setPen(QColor(0x25, 0x37, 0x46));
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 88, 88), Qt::AlignCenter, QStringLiteral("S"));
    // Painting must end before the pixmap is changed and returned. The ratio is set only now, so
    // the coordinates above are plain pixels.
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

// The button comes back without a parent; the layout it is added to gives it one. An outlined
// button keeps its default title colour, as only the filled one needs white on the tint.
platform::Button *button(const QString &title, const QString &name, bool filled)
{
    auto *button = new platform::Button(title);
    button->setObjectName(name);
    button->setCornerRadius(8);
    if (filled) {
        button->setBackgroundColor(kTint);
        button->setTitleColor(Qt::white);
    } else {
        button->setBorderColor(kTint);
        button->setBorderWidth(1);
    }
    QFont font = button->font();
    font.setPixelSize(15);
    button->setFont(font);
    return button;
}
} // namespace

KitViewController::KitViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("UI-sett"));
}

KitViewController::~KitViewController()
{
    // The observers call back into this object, so none may outlive it. After viewWillDisappear
    // the list is empty; this loop covers a controller destroyed while still on screen.
    for (const auto &token : m_keyboardObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void KitViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(QStringLiteral("Karusell"), [this] {
        // Without a navigation controller around this screen the button does nothing.
        if (platform::NavigationController *navigation = navigationController())
            navigation->pushViewController(std::make_unique<KitCarouselViewController>(), true);
    }));

    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeControls());

    m_table = new platform::TableView;
    m_table->setObjectName(QStringLiteral("kitTable"));
    // The cell type is registered before the data source is set, because the rows are dequeued by
    // that type.
    platform::NibRegistry::registerType<KitRowCell>();
    m_table->registerCell<KitRowCell>();
    // An estimate only: the cells size themselves, with detail texts from one line to several.
    m_table->setEstimatedRowHeight(64);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The stretch gives the table the height that the controls leave over.
    layout->addWidget(m_table, 1);
}

QWidget *KitViewController::makeControls()
{
    // The widgets below are made without parents. `column` belongs to the panel, and adding a row
    // layout to it hands that row's widgets to the panel, which deletes them with itself.
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto *heading = new platform::Label(QStringLiteral("Komponenter"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(22);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto *paragraph = new platform::Label(
        QStringLiteral("Etiketter brytes over så mange linjer som teksten trenger; tabellen under har 1 000 rader, "
                       "men bare radene på skjermen har egne widgeter."));
    paragraph->setNumberOfLines(0);
    column->addWidget(paragraph);

    auto *inputRow = new QHBoxLayout;
    auto *image = new platform::ImageView(badge().toImage());
    image->setObjectName(QStringLiteral("kitImage"));
    image->setFixedSize(44, 44);
    inputRow->addWidget(image);
    auto *field = new platform::TextField;
    field->setObjectName(QStringLiteral("kitTextField"));
    field->setPlaceholderText(QStringLiteral("Skriv her …"));
    field->setClearButtonShown(true);
    field->setMinimumHeight(36);
    inputRow->addWidget(field, 1);
    column->addLayout(inputRow);

    auto *buttons = new QHBoxLayout;
    platform::Button *send = button(QStringLiteral("Send"), QStringLiteral("kitSendButton"), true);
    platform::Button *date = button(QStringLiteral("Velg dato"), QStringLiteral("kitDateButton"), false);
    m_activity = new platform::ActivityIndicator;
    m_activity->setObjectName(QStringLiteral("kitActivity"));
    m_activity->setFixedSize(24, 24);
    // The stopped indicator stays visible, so a press on Send shows as a standstill and not as a
    // gap in the row.
    m_activity->setHidesWhenStopped(false);
    buttons->addWidget(send);
    buttons->addWidget(date);
    buttons->addStretch(1);
    buttons->addWidget(m_activity);
    column->addLayout(buttons);

    m_status = new platform::Label(QStringLiteral("Ingen rad valgt"));
    m_status->setObjectName(QStringLiteral("kitStatus"));
    m_status->setTextColor(QColor(0x6d, 0x6d, 0x72));
    column->addWidget(m_status);

    // Send switches the indicator over on each press. It is started at the end of this method, so
    // the first press stops it and the second starts it again. The status text depends on the
    // field alone, not on the indicator.
    QObject::connect(send, &QAbstractButton::clicked, this, [this, field] {
        if (m_activity->isAnimating())
            m_activity->stopAnimating();
        else
            m_activity->startAnimating();
        m_status->setText(field->text().isEmpty() ? QStringLiteral("Ingen tekst å sende") : QStringLiteral("Sendt: ") + field->text());
        // Giving up the focus ends the editing, so the keyboard can go.
        field->resignFirstResponder();
    });
    QObject::connect(date, &QAbstractButton::clicked, this, [this] {
        auto picker = std::make_unique<KitDatePickerViewController>();
        // The callback runs after the picker is dismissed. It holds a guarded pointer to the label
        // instead of `this`, so a label deleted by then is simply skipped.
        QPointer<platform::Label> status = m_status;
        picker->onChosen = [status](const QString &chosen) {
            if (status)
                status->setText(QStringLiteral("Valgt: ") + chosen);
        };
        // The picker puts Cancel and Done in its navigation item, so it needs a navigation
        // controller of its own to show them.
        present(std::make_unique<platform::NavigationController>(std::move(picker)), true);
    });
    m_activity->startAnimating();
    return panel;
}

void KitViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // The table keeps its last rows above the keyboard while the text field is edited.
    auto &center = platform::NotificationCenter::defaultCenter();
    // Each token is kept so that viewWillDisappear can remove the observer; registering again on
    // the next appearance then leaves one observer per notification.
    m_keyboardObservers.push_back(center.addObserver(platform::Keyboard::WillShowNotification, nullptr,
                                                     [this](const platform::Notification &n) { keyboardChanged(n, true); }));
    m_keyboardObservers.push_back(center.addObserver(platform::Keyboard::WillHideNotification, nullptr,
                                                     [this](const platform::Notification &n) { keyboardChanged(n, false); }));
}

void KitViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    for (const auto &token : m_keyboardObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    // Emptying the list keeps the destructor from removing the same tokens again.
    m_keyboardObservers.clear();
}

void KitViewController::keyboardChanged(const platform::Notification &notification, bool showing)
{
    if (!m_table)
        return;
    // A notification without a frame gives an empty rectangle of height 0, and so no inset.
    const QRect frame = notification.userInfo.value(platform::Keyboard::FrameEndUserInfoKey).toRect();
    // A keyboard 300 high gives a bottom inset of 300 while it shows; hiding it sets 0 again,
    // whatever frame comes with the notification. The scroll indicator gets the same inset, so
    // that it ends where the rows do.
    const QMarginsF insets(0, 0, 0, showing ? frame.height() : 0);
    m_table->setContentInset(insets);
    m_table->setScrollIndicatorInsets(insets);
}

int KitViewController::tableViewNumberOfRowsInSection(platform::TableView *, int) { return kRowCount; }

platform::TableViewCell *KitViewController::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                           const platform::IndexPath &indexPath)
{
    // The cell may have served another row before, so configure() has to set everything that
    // depends on the row.
    auto *cell = tableView->dequeueReusableCell<KitRowCell>(indexPath);
    cell->configure(indexPath.row);
    return cell;
}

std::optional<QString> KitViewController::tableViewTitleForHeaderInSection(platform::TableView *, int)
{
    // A fixed text, not computed from kRowCount: a change of that constant must be carried over
    // here and to the paragraph in makeControls().
    return QStringLiteral("1 000 rader");
}

void KitViewController::tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath)
{
    // Counted from one like the cell titles, but without digit grouping: row 999 reads "rad 1000"
    // here and "Rad 1 000" in the table.
    m_status->setText(QStringLiteral("Valgt: rad %1").arg(indexPath.row + 1));
}

} // namespace svk
