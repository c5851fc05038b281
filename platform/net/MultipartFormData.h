#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// A multipart/form-data body (RFC 7578) built from named parts: text fields and files with a file
// name and a content type, in the order they were added.
class MultipartFormData {
public:
    // An empty boundary is replaced by a random one. A boundary that cannot stand in the header
    // (empty, longer than 70 characters, or characters outside RFC 2046's set) is replaced too.
    explicit MultipartFormData(QString boundary = {});

    void appendField(const QString &name, const QString &value);
    void appendFile(const QString &name, const QByteArray &data, const QString &fileName, const QString &contentType);

    const QString &boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=..."
    QString contentType() const;
    QByteArray body() const;
    bool hasFiles() const;
    bool isEmpty() const { return m_parts.isEmpty(); }

    // The text fields alone as an application/x-www-form-urlencoded body (for senders that fall
    // back to a plain form when there is no file).
    QByteArray urlEncodedFields() const;

private:
    struct Part {
        QString name;
        QByteArray data;
        QString fileName;
        QString contentType;
        bool isFile = false;
    };
    QString m_boundary;
    QList<Part> m_parts;
};

} // namespace platform
