#pragma once

#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/TableViewDataSource.h>
#include <platform/ui/TableViewDelegate.h>
#include <platform/ui/ViewController.h>

#include <platform/ui/ActivityIndicator.h>
#include <platform/ui/Label.h>
#include <platform/ui/TableView.h>

#include <QPointer>

namespace svk {

// The UI kit's demo screen (`solvarkin --screen kit`): its small widgets over a table of 1 000
// self-sizing rows that keeps clear of the keyboard; "Velg dato" presents a date picker modally,
// "Karusell" pushes the carousel.
class KitViewController : public platform::ViewController,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowCount = 1000;

    explicit KitViewController(QObject *parent = nullptr);
    ~KitViewController() override;

    platform::TableView *tableView() const { return m_table; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;
    std::optional<QString> tableViewTitleForHeaderInSection(platform::TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

private:
    QWidget *makeControls();
    void keyboardChanged(const platform::Notification &notification, bool showing);

    QPointer<platform::TableView> m_table;
    QPointer<platform::Label> m_status;
    QPointer<platform::ActivityIndicator> m_activity;
    std::vector<platform::NotificationCenter::Token> m_keyboardObservers;
};

} // namespace svk
