/*
 * Lays out a wrapped text above a button, both centred, and passes the button's click on as
 * retryRequested.
 */
#include "platform/webview/EndedPageMessage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::web {

EndedPageMessage::EndedPageMessage(const QString &message, const QString &retryTitle, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(message, this))
    , m_retry(new QPushButton(retryTitle, this))
{
    setObjectName(QStringLiteral("endedPageMessage"));
    m_label->setObjectName(QStringLiteral("endedPageMessageText"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_retry->setObjectName(QStringLiteral("endedPageRetryButton"));
    connect(m_retry, &QPushButton::clicked, this, &EndedPageMessage::retryRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // Equal stretches above and below share the spare height and keep the pair in the middle.
    layout->addStretch(1);
    layout->addWidget(m_label);
    // The alignment keeps the button at its own width; without it the layout could widen it to the
    // full column.
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace platform::web
