#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ck {

// Enumerations with text raw values specialise RawValues<E> with `table`, an array of
// {case, raw value} pairs; rawValue() and fromRawValue<E>() then work on them. A case is made from
// a text only by exact equality with one of the raw values.
template <typename E>
struct RawValues;

template <typename E>
QString rawValue(E value)
{
    // Made once: the importers ask for raw values as JSON keys for every value they read.
    static const auto texts = [] {
        std::array<QString, RawValues<E>::table.size()> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = QString::fromUtf8(RawValues<E>::table[i].second);
        return made;
    }();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (RawValues<E>::table[i].first == value)
            return texts[i];
    }
    return {};
}

template <typename E>
std::optional<E> fromRawValue(const QString &text)
{
    for (const auto &[candidate, raw] : RawValues<E>::table) {
        if (text == QString::fromUtf8(raw))
            return candidate;
    }
    return std::nullopt;
}

} // namespace ck
