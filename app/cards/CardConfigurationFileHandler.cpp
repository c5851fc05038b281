/*
 * Keeps the card deck files in one private folder and can install the deck shipped in the bundle.
 * The file operations get their path from pathOf, which checks the name and asks libraryDirectory
 * for the folder, made on first use. The mutex guards the folder's path and its checked flag, not
 * the reading and writing of files. Deleting, writing and copying return an empty optional on
 * success; reading returns the bytes and reports its error through a pointer.
 */
#include "app/cards/CardConfigurationFileHandler.h"

#include "app/shell/Constants.h"
#include "app/shell/Logging.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace svk {

namespace {
QString libraryNotFound()
{
    return QString::fromLatin1(FileHandlerErrorMessages::libraryDirectoryNotFound);
}
} // namespace

CardConfigurationFileHandler::CardConfigurationFileHandler()
    : m_bundle(platform::Bundle::main())
{
}

CardConfigurationFileHandler::CardConfigurationFileHandler(QString libraryDirectory, platform::Bundle bundle)
    : m_libraryDirectory(std::move(libraryDirectory))
    , m_bundle(std::move(bundle))
{
}

// Returns a copy taken under the lock, so a later setLibraryDirectory does not change a path
// already handed out.
QString CardConfigurationFileHandler::libraryDirectory()
{
    std::lock_guard lock(m_directoryMutex);
    if (!m_libraryDirectory)
        m_libraryDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The phone's Library folder always exists; ours is made on first use.
    if (!m_libraryDirectoryChecked) {
        // Set before the attempt: a folder that cannot be made leaves an empty but set path, and
        // later calls return that without trying again until setLibraryDirectory is called.
        m_libraryDirectoryChecked = true;
        if (!m_libraryDirectory->isEmpty() && !platform::makePrivateFolder(*m_libraryDirectory))
            m_libraryDirectory = QString();
    }
    return *m_libraryDirectory;
}

void CardConfigurationFileHandler::setLibraryDirectory(QString directory)
{
    std::lock_guard lock(m_directoryMutex);
    m_libraryDirectory = std::move(directory);
    // Makes the next libraryDirectory call create the new folder.
    m_libraryDirectoryChecked = false;
}

// With a usable folder, "deck.xml" gives a path, while "a/deck.xml" and ".." give none. Callers
// report a refused name and a missing folder with the same message.
std::optional<QString> CardConfigurationFileHandler::pathOf(const QString &fileName)
{
    const QString folder = libraryDirectory();
    // A file name is one path component: anything else names no deck file.
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return std::nullopt;
    return QDir(folder).filePath(fileName);
}

bool CardConfigurationFileHandler::fileExistsOnDisk(const QString &fileName)
{
    const std::optional<QString> path = pathOf(fileName);
    if (!path) {
        logError(libraryNotFound(), "fileExistsOnDisk");
        return false;
    }
    // False thus means either no such file or no usable path; only the latter is logged.
    return QFileInfo::exists(*path);
}

std::optional<FileHandlerError> CardConfigurationFileHandler::deleteFile(const QString &fileName)
{
    const std::optional<QString> path = pathOf(fileName);
    if (!path)
        return FileHandlerError(FileHandlerError::Type::FilePathError, libraryNotFound());
    QFile file(*path);
    // Removing a file that does not exist fails too, so a second delete of the same name returns
    // DeleteError.
    if (!file.remove()) {
        logError(QStringLiteral("Failed to delete file. ") + file.errorString(), "deleteFile");
        return FileHandlerError(FileHandlerError::Type::DeleteError);
    }
    return std::nullopt;
}

std::optional<FileHandlerError> CardConfigurationFileHandler::createOrUpdateFile(const QString &fileName,
                                                                                 const QByteArray &data)
{
    const std::optional<QString> path = pathOf(fileName);
    if (!path)
        return FileHandlerError(FileHandlerError::Type::FilePathError, libraryNotFound());
    if (!platform::writePrivateFileAtomically(*path, data))
        return FileHandlerError(FileHandlerError::Type::CreateError);
    return std::nullopt;
}

std::optional<QByteArray> CardConfigurationFileHandler::getConfigDataFromDisk(const QString &fileName,
                                                                              std::optional<FileHandlerError> *error)
{
    // Writes the error only on failure and accepts a null pointer; on success the caller's
    // variable keeps its old value.
    const auto fail = [error](FileHandlerError reason) {
        if (error)
            *error = std::move(reason);
        return std::optional<QByteArray>();
    };
    const std::optional<QString> path = pathOf(fileName);
    if (!path)
        return fail(FileHandlerError(FileHandlerError::Type::FilePathError, libraryNotFound()));
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(FileHandlerError(FileHandlerError::Type::ReadFileDataError));
    // An empty file gives an empty array, distinct from the nullopt of a failure.
    return file.readAll();
}

std::optional<FileHandlerError> CardConfigurationFileHandler::copyKortstokkShippedWithApplication()
{
    const QString fileName = QString::fromLatin1(Constants::IKKE_INNLOGGET_KORTSTOKK);
    // The bundle takes name and extension apart; completeBaseName drops only the last suffix, so
    // "a.b.xml" would give "a.b".
    const std::optional<QByteArray> data = m_bundle.dataForResource(QFileInfo(fileName).completeBaseName(), QStringLiteral("xml"));
    if (!data) {
        logError(QStringLiteral("Failed to copy file. Either the file did not exist in the bundle, or it was empty."),
                 "copyKortstokkShippedWithApplication()");
        return FileHandlerError(FileHandlerError::Type::CopyDefaultFileError);
    }
    // A returned value means failure here; its own type is replaced by the copy error. A deck
    // already stored under this name is overwritten.
    if (createOrUpdateFile(fileName, *data))
        return FileHandlerError(FileHandlerError::Type::CopyDefaultFileError);
    return std::nullopt;
}

} // namespace svk
