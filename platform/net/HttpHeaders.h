#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {

// HTTP header fields in the order they were added. Names compare without regard to case; a name
// may occur more than once (Set-Cookie), and each occurrence is kept.
class HttpHeaders {
public:
    using Field = QPair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // The first value of `name`, or an empty string.
    QString value(const QString &name) const;
    // Every value of `name`, in order.
    QStringList values(const QString &name) const;
    bool contains(const QString &name) const;

    // Replaces every field of that name with one field (kept at the place of the first).
    void set(const QString &name, const QString &value);
    // Adds a field, keeping those of the same name.
    void add(const QString &name, const QString &value);
    void remove(const QString &name);

    const QList<Field> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }
    qsizetype size() const { return m_fields.size(); }

    bool operator==(const HttpHeaders &other) const = default;

private:
    QList<Field> m_fields;
};

} // namespace platform
