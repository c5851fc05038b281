#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace platform::web {

// What a web view shows in its page's place when the page is gone and does not come back by
// itself: a short message and a button that loads the page again. The texts are the app's. The
// message takes no mouse of its own: a press beside the button goes to the widgets below it, as a
// press on an empty page would. Main thread.
class EndedPageMessage : public QWidget {
    Q_OBJECT
public:
    EndedPageMessage(const QString &message, const QString &retryTitle, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_label; }
    QPushButton *retryButton() const { return m_retry; }

signals:
    // The customer asked for the page again.
    void retryRequested();

private:
    QLabel *m_label;
    QPushButton *m_retry;
};

} // namespace platform::web
