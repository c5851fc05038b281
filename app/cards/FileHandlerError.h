#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace svk {

// The fixed message of the deck files' path failure.
struct FileHandlerErrorMessages {
    static constexpr char libraryDirectoryNotFound[] = "Failed to find path to library directory";
};

// A failure of the deck files; the type's position is its error code.
class FileHandlerError : public std::exception {
public:
    enum class Type { DeleteError = 0, CreateError = 1, ReadFileDataError = 2, FilePathError = 3, CopyDefaultFileError = 4 };

    explicit FileHandlerError(Type type, QString message = {});

    Type type() const { return m_type; }
    int code() const { return int(m_type); }
    const QString &message() const { return m_message; }
    // "FileHandlerError.DeleteError", with the message in brackets for FilePathError.
    const char *what() const noexcept override { return m_printed.constData(); }
    QString description() const { return QString::fromUtf8(m_printed); }

private:
    Type m_type;
    QString m_message;
    QByteArray m_printed;
};

} // namespace svk
