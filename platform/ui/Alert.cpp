#include "platform/ui/Alert.h"

#include "platform/ui/CentredOnParentWindow.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/KeyboardBackOnClose.h"
#include "platform/ui/KeyboardToTheModalWindow.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// The alert's box: it shows drawn from its first frame, at the size its contents take.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box has its final size once its own show event has laid it out; it maps after.
        QMessageBox::showEvent(event);
        // The dialog would make its first button the default one once on screen, changing how it
        // looks after its first frame: it is the default one before.
        if (!defaultButton()) {
            for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
                auto *button = qobject_cast<QPushButton *>(widget);
                if (button && isAncestorOf(button) && button->autoDefault() && button->focusPolicy() != Qt::NoFocus) {
                    setDefaultButton(button);
                    break;
                }
            }
        }
        drawFirstFrame(this);
    }
};

// Keeps a screen's box on screen exactly while the screen's view is (main thread): it opens the
// box when the view shows, hides it when the view is hidden (covered by a pushed or presented
// screen, or taken out of the window) and opens it again when the view comes back. A box is a
// window of its own, which hiding its parent would leave on screen. Being the box's child, it goes
// with the box.
class ScreenFollower : public QObject {
public:
    ScreenFollower(QMessageBox *box, QWidget *view) : QObject(box), m_box(box)
    {
        view->installEventFilter(this);
        if (view->isVisible())
            m_box->open();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && view->isVisible() && !m_box->isVisible())
            m_box->open();
        else if (event->type() == QEvent::Hide && !view->isVisible() && m_box->isVisible())
            m_box->hide();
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
    // Opened before its view is on screen, the box would have no window to be modal over: the view
    // is a window of its own until its container takes it.
    new ScreenFollower(box, view);
    return box;
}

QMessageBox *Alert::makeBox(QWidget *parent) const
{
    auto *box = new AlertBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(m_title);
    box->setText(m_title);
    box->setInformativeText(m_message);
    bool cancelStyled = false;
    QPushButton *onlyCloses = nullptr;
    for (const auto &action : m_actions) {
        const auto role = action.style == ActionStyle::Cancel      ? QMessageBox::RejectRole
                          : action.style == ActionStyle::Destructive ? QMessageBox::DestructiveRole
                                                                     : QMessageBox::AcceptRole;
        QPushButton *button = box->addButton(action.title, role);
        QObject::connect(button, &QAbstractButton::clicked, box, [handler = action.handler] {
            if (handler)
                handler();
        });
        cancelStyled = cancelStyled || action.style == ActionStyle::Cancel;
        if (!action.handler)
            onlyCloses = button;
    }
    // Escape and the window's close (its title bar's, the desktop's) give the answer that cancels:
    // the Cancel-styled one (the box's own choice, as its only answer is), or else one that does
    // nothing but close the alert ("Avbryt" beside an answer that acts). An alert whose every
    // answer does something closes by an answer only.
    if (!cancelStyled && onlyCloses)
        box->setEscapeButton(onlyCloses);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    KeyboardToTheModalWindow::keep();
    if (parent) {
        CentredOnParentWindow::keep(box);
        KeyboardBackOnClose::keep(box);
    }
    return box;
}

} // namespace platform
