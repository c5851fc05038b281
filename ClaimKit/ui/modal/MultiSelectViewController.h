#pragma once

#include "ClaimKit/ui/modal/MultiSelectViewControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ck {

// One answer alternative of a process-guide question as the screen lists it.
struct MultiSelectAlternative {
    QString code;
    QString label;
};

// The screen on which the customer ticks any number of a question's alternatives. The form that
// pushes it sets the alternatives, the codes chosen earlier and itself as delegate before the
// view loads; Save ("Lagre") reports the ticked codes and labels and pops the screen. The
// table's own selection is the only state. Main thread only.
class MultiSelectViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
    Q_OBJECT

public:
    explicit MultiSelectViewController(QObject *parent = nullptr);

    platform::TableView *tableView() const { return m_tableView; }
    MultiSelectViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(MultiSelectViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The question's alternatives; none: no question.
    const std::optional<std::vector<MultiSelectAlternative>> &question() const { return m_question; }
    void setQuestion(std::optional<std::vector<MultiSelectAlternative>> alternatives) { m_question = std::move(alternatives); }
    // Read once, when the view loads.
    const QStringList &selectedValues() const { return m_selectedValues; }
    void setSelectedValues(const QStringList &codes) { m_selectedValues = codes; }

    void viewDidLoad() override;
    void saveButtonPressed();

    int numberOfSectionsInTableView(platform::TableView *tableView) override;
    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;

private:
    bool hasAlternatives() const { return m_question && !m_question->empty(); }
    void selectPreviouslySelectedValues();

    QPointer<platform::TableView> m_tableView;
    platform::WeakTarget::Ref<MultiSelectViewControllerDelegate> m_delegate;
    std::optional<std::vector<MultiSelectAlternative>> m_question;
    QStringList m_selectedValues;
};

} // namespace ck
