/*
 * Builds trees of filter conditions and renders them as a format text with a separate argument
 * list. The factory functions make single leaves, and the operators join existing trees by sharing
 * their nodes instead of copying them, so a node must not change once a predicate holds it. A
 * predicate without a node matches everything, and the operators resolve that case themselves, so
 * And, Or and Not nodes built by them have the children they need. The pattern functions apply one
 * wildcard language in two places: in memory and in SQLite's GLOB.
 */
#include "platform/store/Predicate.h"

namespace platform {

namespace {

std::shared_ptr<Predicate::Node> makeNode(Predicate::Node::Op op)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = op;
    return node;
}

// Parentheses go only around an AND or OR that sits under another node, so (a && b) || c gives "(a
// == %@ AND b == %@) OR c == %@".
QString formatNode(const Predicate::Node &node, bool nested)
{
    using Op = Predicate::Node::Op;
    switch (node.op) {
    case Op::Equal:
        return node.keyPath + QStringLiteral(" == %@");
    case Op::In:
        return node.keyPath + QStringLiteral(" in (%@)");
    case Op::Like:
        return node.keyPath + QStringLiteral(" like %@");
    case Op::False:
        return QStringLiteral("FALSEPREDICATE");
    case Op::Not:
        return QStringLiteral("NOT ") + formatNode(*node.left, true);
    case Op::And:
    case Op::Or: {
        const QString joined = formatNode(*node.left, true) + (node.op == Op::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                               + formatNode(*node.right, true);
        return nested ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
    }
    }
    return {};
}

// Visits the nodes in the same left-to-right order as formatNode, so that the nth argument belongs
// to the nth "%@".
void collectArguments(const Predicate::Node &node, QVariantList &out)
{
    using Op = Predicate::Node::Op;
    switch (node.op) {
    case Op::Equal:
    case Op::Like:
        out << node.value;
        break;
    case Op::In:
        // Wrapped in a QVariant to stay one argument for the one "%@"; appending the bare list
        // would add its elements one by one.
        out << QVariant(node.values);
        break;
    case Op::False:
        break;
    case Op::Not:
        collectArguments(*node.left, out);
        break;
    case Op::And:
    case Op::Or:
        collectArguments(*node.left, out);
        collectArguments(*node.right, out);
        break;
    }
}

} // namespace

Predicate Predicate::equal(const QString &keyPath, const QVariant &value)
{
    auto node = makeNode(Node::Op::Equal);
    node->keyPath = keyPath;
    node->value = value;
    return Predicate(node);
}

Predicate Predicate::in(const QString &keyPath, const QVariantList &values)
{
    auto node = makeNode(Node::Op::In);
    node->keyPath = keyPath;
    node->values = values;
    return Predicate(node);
}

Predicate Predicate::notIn(const QString &keyPath, const QVariantList &values)
{
    return !in(keyPath, values);
}

Predicate Predicate::like(const QString &keyPath, const QString &pattern)
{
    auto node = makeNode(Node::Op::Like);
    node->keyPath = keyPath;
    // A null pattern is kept as an empty text, which matches just an empty text.
    node->value = pattern.isNull() ? QString(QLatin1String("")) : pattern;
    return Predicate(node);
}

bool Predicate::likeMatches(QStringView text, QStringView pattern)
{
    // Greedy wildcard matching, backtracking to the last "*": linear in practice. Code points, not
    // UTF-16 units, so that "?" takes a character outside the BMP whole, as SQLite does.
    const QList<uint> t = text.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    const uint star = U'*', one = U'?';
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        // The star test matters when the text itself holds a "*": without it the two would pair up
        // as ordinary characters and the wildcard would be lost.
        if (pi < p.size() && (p[pi] == one || (p[pi] != star && p[pi] == t[ti]))) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == star) {
            // The star takes nothing at first; its place and the text position are kept for a
            // retry.
            starP = pi++;
            starT = ti;
        } else if (starP >= 0) {
            // Lets the last star take one more character and tries the rest again. For "abcbd"
            // against "a*bd", the first "b" fits but "c" is not "d"; the star grows to "b", then
            // "bc", and "bd" fits the end.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over can stand for nothing, so "a*" matches "a"; any other leftover means no
    // match.
    while (pi < p.size() && p[pi] == star)
        ++pi;
    return pi == p.size();
}

QString Predicate::globPattern(QStringView pattern)
{
    // In GLOB only "*", "?" and "[" are special; "[[]" is a set holding just "[", and a "]" outside
    // a set is an ordinary character.
    QString glob;
    glob.reserve(pattern.size());
    for (const QChar c : pattern) {
        // "a[1]*" becomes "a[[]1]*".
        if (c == QLatin1Char('['))
            glob += QStringLiteral("[[]");
        else
            glob += c;
    }
    return glob;
}

Predicate Predicate::matchesNothing()
{
    return Predicate(makeNode(Node::Op::False));
}

Predicate operator&&(const Predicate &a, const Predicate &b)
{
    // Matching everything is neutral in an AND, so the other side is returned as it is.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    auto node = makeNode(Predicate::Node::Op::And);
    node->left = a.m_node;
    node->right = b.m_node;
    return Predicate(node);
}

Predicate operator||(const Predicate &a, const Predicate &b)
{
    // One side already matches everything, and so does the whole.
    if (a.isEmpty() || b.isEmpty())
        return Predicate();
    auto node = makeNode(Predicate::Node::Op::Or);
    node->left = a.m_node;
    node->right = b.m_node;
    return Predicate(node);
}

Predicate operator!(const Predicate &a)
{
    if (a.isEmpty())
        return Predicate::matchesNothing();
    auto node = makeNode(Predicate::Node::Op::Not);
    node->left = a.m_node;
    return Predicate(node);
}

QString Predicate::predicateFormat() const
{
    return m_node ? formatNode(*m_node, false) : QStringLiteral("TRUEPREDICATE");
}

QVariantList Predicate::arguments() const
{
    QVariantList out;
    if (m_node)
        collectArguments(*m_node, out);
    return out;
}

} // namespace platform
