#pragma once

#include <QString>
#include <QStringView>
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
//
// A like comparison matches a text attribute against a pattern in which "*" stands for any run of
// characters and "?" for one character; every other character stands for itself, compared
// case-sensitively. An unset value matches no pattern.
class Predicate {
public:
    struct Node;

    Predicate() = default; // matches everything

    static Predicate equal(const QString &keyPath, const QVariant &value);
    static Predicate in(const QString &keyPath, const QVariantList &values);
    static Predicate notIn(const QString &keyPath, const QVariantList &values);
    static Predicate like(const QString &keyPath, const QString &pattern);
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

    // Whether `text` matches a like pattern, "?" taking one character (code point) as the store does.
    static bool likeMatches(QStringView text, QStringView pattern);
    // The pattern for SQLite's GLOB operator: the same wildcards, brackets made literal.
    static QString globPattern(QStringView pattern);

private:
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

struct Predicate::Node {
    enum class Op { Equal, In, Like, And, Or, Not, False };
    Op op = Op::Equal;
    QString keyPath;
    QVariant value;      // Equal; the pattern (a QString) for Like
    QVariantList values; // In
    std::shared_ptr<const Node> left, right;
};

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

} // namespace platform
