/*
 * Keeps in-memory maps from a value's text key to the ids of the objects holding it, grouped by
 * root entity and slot. Only build creates an index; insert, remove and change update the ones
 * that exist and pass over the rest. Values become keys through one function, so a lookup must use
 * a key made by it too.
 */
#include "platform/store/EqualityIndexes.h"

namespace platform {

// The leading letter keeps types apart: the integer 5 gives i5 and the text 5 gives s5. An unset
// value has a key of its own, so objects without a value can be looked up too.
QString EqualityIndexes::key(const QVariant &stored)
{
    if (!stored.isValid())
        return QStringLiteral("n");
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return QLatin1Char('i') + QString::number(stored.toLongLong());
    case QMetaType::Double: {
        const double number = stored.toDouble();
        if (number == double(qint64(number)) && number > -9e18 && number < 9e18)
            return QLatin1Char('i') + QString::number(qint64(number));
        // Seventeen significant digits tell different finite doubles apart, so they do not share a
        // bucket.
        return QLatin1Char('d') + QString::number(number, 'g', 17);
    }
    case QMetaType::QByteArray:
        return QLatin1Char('b') + QString::fromLatin1(stored.toByteArray().toHex());
    default:
        return QLatin1Char('s') + stored.toString();
    }
}

bool EqualityIndexes::contains(const EntityDescription *root, int slot) const
{
    const auto bySlot = m_indexes.constFind(root);
    return bySlot != m_indexes.constEnd() && bySlot->contains(slot);
}

void EqualityIndexes::build(const EntityDescription *root, int slot,
                            const std::vector<std::pair<ObjectID, QVariant>> &objects)
{
    auto &index = m_indexes[root][slot];
    for (const auto &[id, value] : objects)
        index[key(value)].insert(id);
}

QSet<ObjectID> EqualityIndexes::find(const EntityDescription *root, int slot, const QString &key) const
{
    // A missing root, slot or key gives an empty set, so only contains can tell "no match" from
    // "no index".
    return m_indexes.value(root).value(slot).value(key);
}

void EqualityIndexes::insert(const ObjectID &id, const std::vector<QVariant> &values)
{
    const auto bySlot = m_indexes.find(id.root);
    if (bySlot == m_indexes.end())
        return;
    // The slot number is the position in values, which must therefore reach the highest indexed
    // slot.
    for (auto it = bySlot->begin(); it != bySlot->end(); ++it)
        (*it)[key(values[it.key()])].insert(id);
}

void EqualityIndexes::remove(const ObjectID &id, const std::vector<QVariant> &values)
{
    const auto bySlot = m_indexes.find(id.root);
    if (bySlot == m_indexes.end())
        return;
    for (auto it = bySlot->begin(); it != bySlot->end(); ++it) {
        // The values must be those the object was entered under, or its id stays behind in the old
        // bucket.
        auto bucket = it->find(key(values[it.key()]));
        if (bucket != it->end())
            bucket->remove(id);
    }
}

void EqualityIndexes::change(const ObjectID &id, int slot, const QVariant &before, const QVariant &after)
{
    const auto bySlot = m_indexes.find(id.root);
    if (bySlot == m_indexes.end())
        return;
    const auto index = bySlot->find(slot);
    if (index == bySlot->end())
        return;
    (*index)[key(before)].remove(id);
    (*index)[key(after)].insert(id);
}

} // namespace platform
