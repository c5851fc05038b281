/*
 * Runs CardConfigurationFileHandler on real folders: storing, reading, replacing and deleting a
 * deck file, restoring the deck from the bundle, and the errors each step can give. Each test has
 * its own QTemporaryDir, so no files are shared between them. The calls that change files return
 * an optional error, so EXPECT_FALSE around one means it succeeded. Where a failure should be
 * logged, or should not be, logOf captures the log of that call.
 */
#include "CardsTestSupport.h"

#include <app/cards/CardConfigurationFileHandler.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace svk;
using cardstest::logOf;
using Type = FileHandlerError::Type;

namespace {
const QString signedIn = QStringLiteral("innlogget-kortstokk.xml");
const QString signedOut = QStringLiteral("ikke-innlogget-kortstokk.xml");

// Keeps success as nullopt, so comparing it with a Type fails plainly instead of reading an error
// that is absent.
std::optional<Type> typeOf(const std::optional<FileHandlerError> &error)
{
    return error ? std::optional<Type>(error->type()) : std::nullopt;
}
} // namespace

TEST(CardDeckFiles, WriteReadReplaceDelete)
{
    QTemporaryDir dir;
    CardConfigurationFileHandler files(dir.filePath(QStringLiteral("Library")), platform::Bundle::main());

    std::string log = logOf([&] {
        EXPECT_FALSE(files.fileExistsOnDisk(signedIn));
        std::optional<FileHandlerError> failure;
        EXPECT_FALSE(files.getConfigDataFromDisk(signedIn, &failure));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->type(), Type::ReadFileDataError);
        EXPECT_EQ(failure->code(), 2);
    });
    EXPECT_EQ(log, "") << "a missing file is no logged failure";

    EXPECT_FALSE(files.createOrUpdateFile(signedIn, "<config>første</config>"));
    EXPECT_FALSE(files.createOrUpdateFile(signedIn, "<config/>"));
    EXPECT_TRUE(files.fileExistsOnDisk(signedIn));
    EXPECT_EQ(files.getConfigDataFromDisk(signedIn), QByteArray("<config/>"));
    // Empty content is valid: the file is written and reads back as empty data, not as the
    // ReadFileDataError of a missing file.
    EXPECT_FALSE(files.createOrUpdateFile(signedIn, QByteArray()));
    EXPECT_EQ(files.getConfigDataFromDisk(signedIn), QByteArray());
    EXPECT_EQ(QDir(files.libraryDirectory()).entryList(QDir::Files), QStringList{signedIn}) << "no temporary file is left";

    EXPECT_FALSE(files.deleteFile(signedIn));
    // The first delete removed the file, so the second is an error and is logged, whereas reading
    // a missing file above logs nothing.
    log = logOf([&] { EXPECT_EQ(typeOf(files.deleteFile(signedIn)), Type::DeleteError); });
    EXPECT_NE(log.find("deleteFile:🔴🔴🔴 Failed to delete file. "), std::string::npos) << log;
}

TEST(CardDeckFiles, ShippedDeckRestored)
{
    QTemporaryDir dir;
    CardConfigurationFileHandler files(dir.path(), platform::Bundle::main());
    // Different content goes in first, so the comparison below holds only if the copy replaces a
    // file that already exists.
    ASSERT_FALSE(files.createOrUpdateFile(signedOut, "endret"));
    EXPECT_FALSE(files.copyKortstokkShippedWithApplication());
    EXPECT_EQ(files.getConfigDataFromDisk(signedOut),
              *platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")));

    CardConfigurationFileHandler withoutResource(dir.path(), platform::Bundle(QStringLiteral("IngenBundle")));
    const std::string log = logOf([&] {
        EXPECT_EQ(typeOf(withoutResource.copyKortstokkShippedWithApplication()), Type::CopyDefaultFileError);
    });
    EXPECT_NE(log.find("Failed to copy file. Either the file did not exist in the bundle, or it was empty."), std::string::npos);
}

TEST(CardDeckFiles, NoPathNoFile)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("fil")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A library folder that cannot be made (a file stands where it would be).
    CardConfigurationFileHandler files(dir.filePath(QStringLiteral("fil/Library")), platform::Bundle::main());
    // The bool cannot carry a reason: an unusable folder looks like an absent file to the caller,
    // and only the log tells them apart.
    const std::string log = logOf([&] { EXPECT_FALSE(files.fileExistsOnDisk(signedIn)); });
    EXPECT_NE(log.find("Failed to find path to library directory"), std::string::npos);
    const auto failure = files.createOrUpdateFile(signedIn, "x");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->type(), Type::FilePathError);
    EXPECT_STREQ(failure->what(), "FileHandlerError.FilePathError(\"Failed to find path to library directory\")");
    EXPECT_EQ(typeOf(files.deleteFile(signedIn)), Type::FilePathError);
    EXPECT_EQ(typeOf(files.copyKortstokkShippedWithApplication()), Type::CopyDefaultFileError);

    // A name is one path component: it cannot reach outside the folder.
    CardConfigurationFileHandler good(dir.filePath(QStringLiteral("Library")), platform::Bundle::main());
    // This folder can be made, so the FilePathError comes from the name alone.
    EXPECT_EQ(typeOf(good.createOrUpdateFile(QStringLiteral("../utenfor.xml"), "x")), Type::FilePathError);
}

// The deck decides what the cards show: under an open umask its folders and files stay the user's.
TEST(CardDeckFiles, FilesAndFoldersArePrivateUnderAnOpenUmask)
{
    QTemporaryDir dir;
    CardConfigurationFileHandler files(dir.filePath(QStringLiteral("a/Library")), platform::Bundle::main());
    // The umask belongs to the whole process. Zero takes no permission bits away, so the modes
    // below are the ones the handler sets itself. It is put back before the ASSERT, whose early
    // return would otherwise leave it open for later tests.
    const mode_t previous = ::umask(0);
    const auto error = files.createOrUpdateFile(signedIn, "<config/>");
    ::umask(previous);
    ASSERT_FALSE(error);
    // The status starts zeroed, so a path that cannot be examined gives 0 and fails the
    // comparison. The mask drops the file type and keeps the permission bits.
    const auto mode = [](const QString &path) {
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(dir.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(mode(files.libraryDirectory()), 0700u);
    EXPECT_EQ(mode(QDir(files.libraryDirectory()).filePath(signedIn)), 0600u);
}
