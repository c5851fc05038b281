#include "ClaimKit/chat/CreatedIncidentResponse.h"

#include <QChar>
#include <QJsonValue>
#include <QStringView>

#include <algorithm>

namespace ck {

namespace {

// A character a customer cannot see where it stands alone or among blanks: white space, a control
// or format character (U+200B, U+2060, U+00AD, the direction marks, U+180E, U+FEFF, tags), and
// the other characters Unicode marks as ignorable by default (the Hangul fillers, the variation
// selectors, the combining grapheme joiner and a few of their kind).
bool showsNothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        break;
    }
    if (QChar::isSpace(c))
        return true;
    const auto within = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    return c == 0x034F || within(0x115F, 0x1160) || within(0x17B4, 0x17B5) || within(0x180B, 0x180F) || c == 0x3164
        || within(0xFE00, 0xFE0F) || c == 0xFFA0 || within(0xFFF0, 0xFFF8) || within(0xE0000, 0xE0FFF);
}

// No number: not a text, or one that shows nothing, or "." and "..", which an address drops or
// climbs out of instead of naming the claim.
bool isNoNumber(const QJsonValue &number)
{
    const QString text = number.toString();
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return true;
    const QList<uint> characters = QStringView(text).toUcs4();
    return std::all_of(characters.begin(), characters.end(), [](uint c) { return showsNothing(char32_t(c)); });
}

} // namespace

std::optional<CreatedIncidentResponse> CreatedIncidentResponse::fromJson(const QJsonObject &json)
{
    const QJsonValue insurance = json.value(QLatin1String("forsikringsnr"));
    const QJsonValue running = json.value(QLatin1String("skadelopenr"));
    const QJsonValue claim = json.value(QLatin1String("skadenr"));
    // The numbers name the claim in the addresses of the archive, the photos and the orders that
    // follow (and the customer reads the claim number): one that shows nothing, or a dot segment,
    // would send those to an address without the claim or above it. A number that passes is kept
    // as sent.
    if (isNoNumber(insurance) || isNoNumber(running) || isNoNumber(claim))
        return std::nullopt;
    CreatedIncidentResponse response{insurance.toString(), running.toString(), std::nullopt, claim.toString()};
    const QJsonValue deductible = json.value(QLatin1String("egenandel"));
    if (deductible.isString())
        response.deductibleCost = deductible.toString();
    return response;
}

QString CreatedIncidentResponse::description() const
{
    return QStringLiteral("CreatedIncidentResponse(insuranceNumber: %1, claimRunningNumber: %2, deductibleCost: %3, "
                          "claimNumber: %4)")
        .arg(insuranceNumber, claimRunningNumber, deductibleCost.value_or(QStringLiteral("nil")), claimNumber);
}

} // namespace ck
