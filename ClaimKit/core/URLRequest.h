#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace ck {

// A request ready to send: URL, method, header fields (names compare without case, a later value
// replaces an earlier one), body and time-out.
struct URLRequest {
    QUrl url;
    QString httpMethod = QStringLiteral("GET");
    QList<QPair<QString, QString>> headerFields;
    QByteArray httpBody;
    double timeoutInterval = 60;

    void setValue(const QString &value, const QString &field);
    std::optional<QString> value(const QString &field) const;
};

// An HTTP answer's head.
struct HTTPURLResponse {
    QUrl url;
    int statusCode = 0;
    QList<QPair<QString, QString>> headerFields;
};

} // namespace ck
