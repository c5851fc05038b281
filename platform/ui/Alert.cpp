#include "platform/ui/Alert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

Alert::Alert(QString title, QString message) : m_title(std::move(title)), m_message(std::move(message)) {}

void Alert::addAction(Action action) { m_actions.push_back(std::move(action)); }

QMessageBox *Alert::present(QWidget *parent) const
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
    box->open();
    return box;
}

} // namespace platform
