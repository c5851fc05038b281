#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace svk {

// The customer as the card deck names him: the party reference and the relation codes ("1" bank,
// "2" fond, "3" forsikring, "4" pensjon) joined by ";". Both empty: no known customer.
class UserModel {
public:
    UserModel(QString partref, QString kundeForhold);
    // Derives kundeForhold from the deck's relation tags (exact, case-sensitive words).
    static UserModel fromTags(QString partref, const QStringList &tags);
    static std::shared_ptr<UserModel> anonymousUser();

    const QString &partref() const { return m_partref; }
    void setPartref(QString partref) { m_partref = std::move(partref); }
    const QString &kundeForhold() const { return m_kundeForhold; }
    void setKundeForhold(QString kundeForhold) { m_kundeForhold = std::move(kundeForhold); }

    // {"partref": ..., "kundeforhold": ...}, as the card pages read it.
    QJsonObject toJSON() const;

    bool operator==(const UserModel &other) const = default;

private:
    QString m_partref;
    QString m_kundeForhold;
};

using UserModelPtr = std::shared_ptr<const UserModel>;

} // namespace svk
