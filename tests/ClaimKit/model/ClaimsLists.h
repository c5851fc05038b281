#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Two claims lists of one customer for the import kill test and its child process: the old list
// holds claims 1 to 400; the new one keeps 201 to 400, with a new description, and adds 401 to
// 600. A store that holds anything but exactly one of them was left half-imported.
namespace claimslists {

inline constexpr int kOldFirst = 1, kOldLast = 400, kNewFirst = 201, kNewLast = 600;

inline QString description(bool newList) { return newList ? QStringLiteral("ny liste") : QStringLiteral("gammel liste"); }

inline QJsonArray list(bool newList)
{
    QJsonArray claims;
    for (int number = newList ? kNewFirst : kOldFirst; number <= (newList ? kNewLast : kOldLast); ++number) {
        claims.append(QJsonObject{{"forsikringsnr", "72380951"},
                                  {"lopenr", QString::number(number)},
                                  {"risikonr", "83027465"},
                                  {"active", number % 2 == 0},
                                  {"skadebeskrivelse", description(newList)}});
    }
    return claims;
}

} // namespace claimslists
