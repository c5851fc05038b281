#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace platform {

// A filter for fetch requests and batch deletes: comparisons of a key path with constant values,
// joined with AND, OR and NOT. A key path is an attribute name, or names of to-one relationships
// followed by one ("insurance.customer.id"). Values are never written into SQL text: they are
// bound as parameters. A value is compared in the type of the attribute it meets, as SQLite's
// column affinity would ("5" meets an integer attribute as 5); a value of another kind matches
// nothing. Comparing with an invalid QVariant tests for an unset value.
class Predicate {
public:
    struct Node;

    Predicate() = default; // matches everything

    static Predicate equal(const QString &keyPath, const QVariant &value);
    static Predicate in(const QString &keyPath, const QVariantList &values);
    static Predicate notIn(const QString &keyPath, const QVariantList &values);
    static Predicate matchesNothing();

    friend Predicate operator&&(const Predicate &a, const Predicate &b);
    friend Predicate operator||(const Predicate &a, const Predicate &b);
    friend Predicate operator!(const Predicate &a);

    bool isEmpty() const { return !m_node; }
    // The predicate in the platform's format syntax ("claimNumber == %@", "NOT claimNumber in (%@)")
    // and its arguments in order, for logs and tests.
    QString predicateFormat() const;
    QVariantList arguments() const;

    const std::shared_ptr<const Node> &node() const { return m_node; }

private:
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

struct Predicate::Node {
    enum class Op { Equal, In, And, Or, Not, False };
    Op op = Op::Equal;
    QString keyPath;
    QVariant value;      // Equal
    QVariantList values; // In
    std::shared_ptr<const Node> left, right;
};

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

} // namespace platform
