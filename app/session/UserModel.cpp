/*
 * Builds the customer from a party reference and relation tags, and gives it out as JSON.
 */
#include "app/session/UserModel.h"

#include <array>
#include <utility>

namespace svk {

UserModel::UserModel(QString partref, QString kundeForhold)
    : m_partref(std::move(partref))
    , m_kundeForhold(std::move(kundeForhold))
{
}

UserModel UserModel::fromTags(QString partref, const QStringList &tags)
{
    static const std::array<std::pair<const char *, const char *>, 4> relations = {{
        {"bank", "1"}, {"fond", "2"}, {"forsikring", "3"}, {"pensjon", "4"},
    }};
    QStringList codes;
    // Walks the table and not the tags, so codes come in table order, once each, and unknown tags
    // drop out: "pensjon", "bank", "bank" give "1;4", and no match gives an empty string.
    for (const auto &[tag, code] : relations) {
        if (tags.contains(QLatin1String(tag)))
            codes.append(QLatin1String(code));
    }
    return UserModel(std::move(partref), codes.join(QLatin1Char(';')));
}

std::shared_ptr<UserModel> UserModel::anonymousUser()
{
    return std::make_shared<UserModel>(QString(), QString());
}

QJsonObject UserModel::toJSON() const
{
    return QJsonObject{{QStringLiteral("partref"), m_partref}, {QStringLiteral("kundeforhold"), m_kundeForhold}};
}

} // namespace svk
