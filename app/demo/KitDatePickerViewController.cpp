/*
 * Lets the user pick a time within the past year and shows it as text under the picker. Cancel
 * only dismisses the screen; Done dismisses it and then passes the formatted text to onChosen.
 */
#include "app/demo/KitDatePickerViewController.h"

#include <platform/ui/BarButtonItem.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Label.h>
#include <platform/ui/NavigationItem.h>

#include <QVBoxLayout>

namespace svk {

namespace {
QString formatted(const QDateTime &date)
{
    // The quotes keep "kl." as plain text instead of format letters: 5 March 2024 at 09:07 becomes
    // "5. mars 2024 kl. 09:07".
    return QLocale(QStringLiteral("nb_NO")).toString(date, QStringLiteral("d. MMMM yyyy 'kl.' HH:mm"));
}
} // namespace

KitDatePickerViewController::KitDatePickerViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Velg tidspunkt"));
}

void KitDatePickerViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(16, 16, 16, 16);
    auto *picker = new platform::DatePicker(platform::DatePicker::Mode::DateAndTime);
    picker->setObjectName(QStringLiteral("kitDatePicker"));
    // One reading of the clock serves both the limits and the start value, so the start is never
    // later than the maximum.
    const QDateTime now = QDateTime::currentDateTime();
    picker->setMinimumDate(now.addYears(-1));
    picker->setMaximumDate(now);
    picker->setDate(now);
    auto *chosen = new platform::Label(formatted(picker->date()));
    chosen->setObjectName(QStringLiteral("kitChosenDate"));
    chosen->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(picker);
    layout->addWidget(chosen);
    layout->addStretch(1);
    connect(picker, &platform::DatePicker::valueChanged, chosen,
            [chosen](const QDateTime &date) { chosen->setText(formatted(date)); });

    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Cancel, [this] { dismiss(true); }));
    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Done, [this, picker] {
            // Text and callback are copied first, because the completion runs after the dismissal,
            // when this controller and its picker may be gone. It therefore captures no `this`,
            // and an unset onChosen is skipped.
            const QString text = formatted(picker->date());
            auto report = onChosen;
            dismiss(true, [report, text] {
                if (report)
                    report(text);
            });
        }));
}

} // namespace svk
