/*
 * Gives a deck file failure its printable text, put together once as the error is made.
 */
#include "app/cards/FileHandlerError.h"

namespace svk {

namespace {
const char *caseName(FileHandlerError::Type type)
{
    switch (type) {
    case FileHandlerError::Type::DeleteError:
        return "DeleteError";
    case FileHandlerError::Type::CreateError:
        return "CreateError";
    case FileHandlerError::Type::ReadFileDataError:
        return "ReadFileDataError";
    case FileHandlerError::Type::FilePathError:
        return "FilePathError";
    case FileHandlerError::Type::CopyDefaultFileError:
        return "CopyDefaultFileError";
    }
    // Reached only by a value outside the enumerators, which prints as "FileHandlerError." alone.
    return "";
}
} // namespace

FileHandlerError::FileHandlerError(Type type, QString message)
    : m_type(type)
    , m_message(std::move(message))
{
    // Built here because what() is noexcept and hands out a pointer into m_printed, which must
    // live as long as the error.
    m_printed = QByteArrayLiteral("FileHandlerError.") + caseName(type);
    if (m_type == Type::FilePathError)
        m_printed += "(\"" + m_message.toUtf8() + "\")";
}

} // namespace svk
