#pragma once

#include <QMetaObject>
#include <QString>

namespace platform {

// A class's plain name without namespaces ("ChatBotTableViewCell" for ClaimKit::ChatBotTableViewCell):
// the name under which its nib is registered and its cells are reused.
inline QString typeName(const QMetaObject &meta)
{
    const QString full = QString::fromLatin1(meta.className());
    const qsizetype colon = full.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? full : full.mid(colon + 1);
}

template <class T>
QString typeName()
{
    return typeName(T::staticMetaObject);
}

} // namespace platform
