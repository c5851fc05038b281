/*
 * Helpers shared by the UI tests: a screen that logs its lifecycle calls, and a table source whose
 * cells count how often they are made and reused. The log belongs to the test and must outlive the
 * screens writing to it, since they hold a bare pointer. For tables, the test fills the rows, the
 * table asks for cells and reports selections, and the test reads the tallies afterwards.
 */
#pragma once

#include <platform/ui/Label.h>
#include <platform/ui/TableView.h>
#include <platform/ui/TableViewCell.h>
#include <platform/ui/ViewController.h>

#include <QStringList>
#include <QVBoxLayout>

#include <vector>

namespace uitest {

// A screen that writes its lifecycle calls into a shared log ("A.viewWillAppear").
class RecordingViewController : public platform::ViewController {
    Q_OBJECT
public:
    // The name is both the prefix of the log entries and the screen's title, which lets a test
    // check bar titles and back buttons with the same letter.
    RecordingViewController(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
        // Reads the member, because the parameter has been moved from by now.
        setTitle(m_name);
    }
    void viewDidLoad() override { m_log->append(m_name + QStringLiteral(".viewDidLoad")); }
    void viewWillAppear(bool) override { m_log->append(m_name + QStringLiteral(".viewWillAppear")); }
    void viewDidAppear(bool) override { m_log->append(m_name + QStringLiteral(".viewDidAppear")); }
    void viewWillDisappear(bool) override { m_log->append(m_name + QStringLiteral(".viewWillDisappear")); }
    void viewDidDisappear(bool) override { m_log->append(m_name + QStringLiteral(".viewDidDisappear")); }

private:
    QString m_name;
    QStringList *m_log;
};

// A self-sizing row: its text in a wrapping label with margins.
class TextCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // Static, so both tallies run on across tables and tests; a test that needs exact counts sets
    // them to zero first.
    static inline int made = 0;
    static inline int reused = 0;

    explicit TextCell(QWidget *parent = nullptr)
        : platform::TableViewCell(parent)
        , label(new platform::Label(this))
    {
        ++made;
        // Zero means no limit on lines, so the label wraps and the row grows with its text.
        label->setNumberOfLines(0);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->addWidget(label);
    }
    void prepareForReuse() override
    {
        // The base class resets the cell first; the override adds nothing but the tally.
        platform::TableViewCell::prepareForReuse();
        ++reused;
    }

    platform::Label *label;
};

class OtherCell : public platform::TableViewCell {
    Q_OBJECT
};

// Rows of text in one section; a fixed height or self-sizing rows; records selections.
class TextRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    std::vector<QString> rows;
    // Rows size themselves by default; a number put here gives them all that fixed height.
    qreal height = platform::TableView::automaticDimension;
    int cellRequests = 0;
    std::vector<platform::IndexPath> selected;
    std::vector<platform::IndexPath> deselected;

    int tableViewNumberOfRowsInSection(platform::TableView *, int) override { return static_cast<int>(rows.size()); }
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *table,
                                                            const platform::IndexPath &indexPath) override
    {
        ++cellRequests;
        auto *cell = table->dequeueReusableCell<TextCell>(indexPath);
        // Set on every request, because a dequeued cell may last have served another row.
        cell->label->setText(rows[indexPath.row]);
        return cell;
    }
    qreal tableViewHeightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override { return height; }
    void tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath) override
    {
        selected.push_back(indexPath);
    }
    void tableViewDidDeselectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath) override
    {
        deselected.push_back(indexPath);
    }
};

// Numbers start at zero: a count of 3 gives "Rad 0", "Rad 1" and "Rad 2". Zero or less gives an
// empty list.
inline std::vector<QString> numberedRows(int count)
{
    std::vector<QString> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(QStringLiteral("Rad %1").arg(i));
    return rows;
}

} // namespace uitest
