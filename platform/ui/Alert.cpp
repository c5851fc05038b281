#include "platform/ui/Alert.h"

#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Opens its box when the widget it watches shows (main thread).
class ShowOpener : public QObject {
public:
    explicit ShowOpener(QMessageBox *box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && static_cast<QWidget *>(watched)->isVisible()) {
            watched->removeEventFilter(this);
            m_box->open();
            deleteLater();
        }
        return false;
    }

private:
    QMessageBox *m_box;
};

} // namespace

Alert::Alert(QString title, QString message) : m_title(std::move(title)), m_message(std::move(message)) {}

void Alert::addAction(Action action) { m_actions.push_back(std::move(action)); }

QMessageBox *Alert::present(QWidget *parent) const
{
    QMessageBox *box = makeBox(parent);
    box->open();
    return box;
}

QMessageBox *Alert::present(ViewController *controller) const
{
    QWidget *view = controller->view();
    QMessageBox *box = makeBox(view);
    if (view->isVisible()) {
        box->open();
        return box;
    }
    // Opened now, the box would have no window to be modal over: the view is a window of its own
    // until its container takes it. It waits for the view to show; a filter that is the box's
    // child goes with it.
    auto *opener = new ShowOpener(box);
    view->installEventFilter(opener);
    return box;
}

QMessageBox *Alert::makeBox(QWidget *parent) const
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(m_title);
    box->setText(m_title);
    box->setInformativeText(m_message);
    for (const auto &action : m_actions) {
        const auto role = action.style == ActionStyle::Cancel      ? QMessageBox::RejectRole
                          : action.style == ActionStyle::Destructive ? QMessageBox::DestructiveRole
                                                                     : QMessageBox::AcceptRole;
        QPushButton *button = box->addButton(action.title, role);
        QObject::connect(button, &QAbstractButton::clicked, box, [handler = action.handler] {
            if (handler)
                handler();
        });
    }
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

} // namespace platform
