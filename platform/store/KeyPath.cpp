/*
 * Turns dotted key paths and predicate trees into SQL conditions with bound values. A path is
 * first resolved against the model into a chain of properties; the chain then becomes a column of
 * t0 or nested subqueries, and each constant is converted to the stored form of the chain's last
 * property. The tree is rendered recursively, left before right, so the values in binds line up
 * with the question marks in the text. Each comparison yields 0 or 1 and not NULL, which NOT
 * depends on.
 */
#include "platform/store/KeyPath.h"

#include "platform/store/ObjectID.h"
#include "platform/store/StoredValue.h"

namespace platform::keypath {

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Even an empty path splits into one part, so a returned chain has at least one step and callers
// may use front and back unchecked.
std::optional<Steps> resolve(const ManagedObjectModel &model, const EntityDescription *entity,
                             const QString &keyPath, StoreError *error)
{
    Steps steps;
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    const EntityDescription *current = entity;
    for (int i = 0; i < parts.size(); ++i) {
        const PropertyInfo *info = current ? current->property(parts[i]) : nullptr;
        const bool last = i == parts.size() - 1;
        // To-many relationships are refused anywhere in the path, and an attribute is accepted
        // only as the last part. For a path a.b, a must be a to-one relationship, while b may be
        // an attribute or another to-one.
        if (!info || info->kind == PropertyInfo::Kind::ToMany || (!last && info->kind != PropertyInfo::Kind::ToOne)) {
            if (error)
                *error = {StoreError::Kind::UnknownProperty, 0,
                          QStringLiteral("The key path \"%1\" does not lead through to-one relationships to a "
                                         "value of entity \"%2\"")
                              .arg(keyPath, entity->name())};
            return std::nullopt;
        }
        steps.push_back(info);
        // An unknown destination leaves current null, which the next part reports as an error.
        if (info->kind == PropertyInfo::Kind::ToOne)
            current = model.entityNamed(info->relationship->destination);
    }
    return steps;
}

std::optional<Steps> likeSteps(const ManagedObjectModel &model, const EntityDescription *entity,
                               const QString &keyPath, StoreError *error)
{
    auto steps = resolve(model, entity, keyPath, error);
    if (!steps)
        return std::nullopt;
    const PropertyInfo *last = steps->back();
    if (last->kind != PropertyInfo::Kind::Attribute || last->attribute->type != AttributeType::String) {
        if (error)
            *error = {StoreError::Kind::UnknownProperty, 0,
                      QStringLiteral("The key path \"%1\" of entity \"%2\" does not lead to text, which a like "
                                     "pattern needs")
                          .arg(keyPath, entity->name())};
        return std::nullopt;
    }
    return steps;
}

QVariant coerce(const PropertyInfo *last, const QVariant &value)
{
    if (last->kind == PropertyInfo::Kind::Attribute)
        return storedvalue::coerceConstant(last->attribute->type, value);
    // An unset reference is stored as an invalid value, so a null constant takes that form and can
    // match it.
    if (!value.isValid() || value.isNull())
        return {};
    // A reference column holds only the destination's primary key, so the id is reduced to that
    // number.
    if (value.canConvert<ObjectID>() && value.metaType() == QMetaType::fromType<ObjectID>())
        return QVariant::fromValue<qint64>(value.value<ObjectID>().pk);
    return QStringLiteral("not an object"); // matches no reference
}

namespace {

// Each further step wraps the expression so far in a lookup by primary key. For columns a, b and a
// destination table T, the path a.b becomes (SELECT "b" FROM "T" WHERE _pk = t0."a"). When a is
// NULL no row is found and the subquery gives NULL, so a broken chain reads as an unset value.
QString valueExpression(const ManagedObjectModel &model, const Steps &steps)
{
    QString expression = QStringLiteral("t0.") + quoted(steps.front()->column);
    for (size_t i = 1; i < steps.size(); ++i) {
        const EntityDescription *table = model.entityNamed(steps[i - 1]->relationship->destination)->rootEntity();
        expression = QStringLiteral("(SELECT %1 FROM %2 WHERE _pk = %3)")
                         .arg(quoted(steps[i]->column), quoted(table->name()), expression);
    }
    return expression;
}

// On failure sql and binds may already hold part of the condition, so the caller must discard
// both.
bool render(const ManagedObjectModel &model, const EntityDescription *entity, const Predicate::Node &node,
            QString &sql, QVariantList &binds, StoreError *error)
{
    using Op = Predicate::Node::Op;
    switch (node.op) {
    case Op::False:
        sql += QStringLiteral("0");
        return true;
    case Op::Equal:
    case Op::In: {
        const auto steps = resolve(model, entity, node.keyPath, error);
        if (!steps)
            return false;
        const QString expression = valueExpression(model, *steps);
        if (node.op == Op::Equal) {
            // IS treats NULL as an ordinary value: a null constant finds unset values, and the
            // result is 0 or 1, where = would give NULL.
            sql += QStringLiteral("(%1 IS ?)").arg(expression);
            binds << coerce(steps->back(), node.value);
            return true;
        }
        if (node.values.isEmpty()) {
            sql += QStringLiteral("0");
            return true;
        }
        QString marks;
        for (const QVariant &value : node.values) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            binds << coerce(steps->back(), value);
        }
        // IN gives NULL when the left side is NULL, or when nothing matches and the list holds a
        // NULL. Turning that into 0 lets a NOT around it select the row; NOT NULL would stay NULL
        // and drop it.
        sql += QStringLiteral("ifnull(%1 IN (%2), 0)").arg(expression, marks);
        return true;
    }
    case Op::Like: {
        const auto steps = likeSteps(model, entity, node.keyPath, error);
        if (!steps)
            return false;
        // GLOB is case-sensitive and fixed, where LIKE's case rule is a connection-wide pragma. The
        // GLOB stands as a term of its own, never NULL under the AND, so that SQLite can narrow an
        // indexed column to the pattern's literal prefix.
        const QString expression = valueExpression(model, *steps);
        sql += QStringLiteral("(%1 IS NOT NULL AND %1 GLOB ?)").arg(expression);
        binds << Predicate::globPattern(node.value.toString());
        return true;
    }
    case Op::Not:
        // The parentheses make NOT cover the whole operand, whatever operators it contains.
        sql += QStringLiteral("NOT (");
        if (!render(model, entity, *node.left, sql, binds, error))
            return false;
        sql += QLatin1Char(')');
        return true;
    case Op::And:
    case Op::Or:
        sql += QLatin1Char('(');
        if (!render(model, entity, *node.left, sql, binds, error))
            return false;
        sql += node.op == Op::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        if (!render(model, entity, *node.right, sql, binds, error))
            return false;
        sql += QLatin1Char(')');
        return true;
    }
    return false;
}

} // namespace

bool renderSql(const ManagedObjectModel &model, const EntityDescription *entity, const Predicate &predicate,
               QString &sql, QVariantList &binds, StoreError *error)
{
    // An empty predicate has no node to render, so it becomes a condition that is true for every
    // row.
    if (predicate.isEmpty()) {
        sql += QStringLiteral("1");
        return true;
    }
    return render(model, entity, *predicate.node(), sql, binds, error);
}

} // namespace platform::keypath
