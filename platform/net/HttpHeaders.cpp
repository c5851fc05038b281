/*
 * Keeps header fields in a plain list and searches it from the front, ignoring case in names.
 * Lookups and edits share that comparison, while the spelling and order of the fields are
 * preserved.
 */
#include "platform/net/HttpHeaders.h"

namespace platform {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : m_fields(fields)
{
}

QString HttpHeaders::value(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    // A missing field and one with an empty value look the same to the caller; contains() tells
    // them apart.
    return {};
}

QStringList HttpHeaders::values(const QString &name) const
{
    QStringList result;
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            result.append(field.second);
    }
    return result;
}

bool HttpHeaders::contains(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpHeaders::set(const QString &name, const QString &value)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < m_fields.size();) {
        if (m_fields.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            if (first < 0) {
                first = i;
                m_fields[i] = {name, value};
                ++i;
            } else {
                // The next field moves into slot i, so i must not advance. Setting A in A, B, A, C
                // rewrites slot 0, removes slot 2, then examines C there.
                m_fields.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first < 0)
        m_fields.append({name, value});
}

void HttpHeaders::add(const QString &name, const QString &value)
{
    m_fields.append({name, value});
}

void HttpHeaders::remove(const QString &name)
{
    m_fields.removeIf([&name](const Field &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace platform
