#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace svk {

// One card of the deck: the page it shows in the carousel and, optionally, the page of its detail
// screen. Treated as a value once made; the store, the carousel and a detail screen share one
// object through CardPtr.
class Card {
public:
    Card(QString title, QUrl cardURL, std::optional<QUrl> detailURL, bool alwaysAllowDetail, QString systemName,
         qint64 priority);
    Card(QString title, QUrl cardURL, bool alwaysAllowDetail, QString systemName, qint64 priority);

    const QString &title() const { return m_title; }
    void setTitle(QString title) { m_title = std::move(title); }
    const QUrl &cardURL() const { return m_cardURL; }
    void setCardURL(QUrl url) { m_cardURL = std::move(url); }
    const std::optional<QUrl> &detailURL() const { return m_detailURL; }
    void setDetailURL(std::optional<QUrl> url) { m_detailURL = std::move(url); }
    bool alwaysAllowDetail() const { return m_alwaysAllowDetail; }
    void setAlwaysAllowDetail(bool allow) { m_alwaysAllowDetail = allow; }
    const QString &systemName() const { return m_systemName; }
    void setSystemName(QString name) { m_systemName = std::move(name); }
    qint64 priority() const { return m_priority; }
    void setPriority(qint64 priority) { m_priority = priority; }

    // All six values agree; texts by canonical equivalence (a precomposed "å" equals "a" and a
    // combining ring).
    bool operator==(const Card &other) const;
    static bool isEqual(const Card &first, const Card &second) { return first == second; }

private:
    QString m_title;
    QUrl m_cardURL;
    std::optional<QUrl> m_detailURL;
    bool m_alwaysAllowDetail = false;
    QString m_systemName;
    qint64 m_priority = 0;
};

using CardPtr = std::shared_ptr<const Card>;
using CardList = QList<CardPtr>;

} // namespace svk
