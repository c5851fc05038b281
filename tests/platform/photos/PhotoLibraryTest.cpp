/*
 * Saves pictures into a library in a temporary folder and checks what is on disk afterwards as
 * well as what the library answers. A photo is a file of its own plus an entry in index.json, so
 * the tests compare the folder's file list with the identifiers after saves, removals and
 * failures. Several tests open a second library on a folder to see what a later start of the app
 * would find. Others tamper with the index, the folder or the umask first.
 */
#include "FileSizeLimit.h"
#include "PictureFixtures.h"

#include "platform/photos/PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::PhotoError;
using platform::PhotoLibrary;
using namespace phototest;

namespace photolibrarytest {

class PhotoLibraryTest : public testing::Test {
protected:
    // The order of these members matters: folder is built from scratch, and library from folder.
    // Destruction runs the other way, so the temporary folder outlives the library.
    QTemporaryDir scratch;
    QString folder = scratch.filePath(QStringLiteral("Photos"));
    PhotoLibrary library{folder};

    // Hidden and system entries are included so that a forgotten temporary shows up in the counts
    // and comparisons.
    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

unsigned mode(const QString &path)
{
    // lstat looks at a link itself and not at its target. The mask keeps the permission bits
    // together with setuid, setgid and sticky, so an unexpected special bit fails the comparison
    // too.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

TEST_F(PhotoLibraryTest, KeepsPhotosPrivatelyAndReadsThemBackByIdentifier)
{
    const QByteArray jpeg = encoded(noisyPicture(120, 90), "JPEG", 85);
    const QByteArray png = encoded(noisyPicture(30, 20), "PNG");
    ASSERT_EQ(library.authorizationStatus(), PhotoLibrary::AuthorizationStatus::Authorized);
    const auto first = library.save(jpeg);
    const auto second = library.save(png);
    const auto third = library.saveImage(noisyPicture(16, 16));
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(*first, *second);

    // Another library on the same folder (the app started again) finds them by the index.
    const PhotoLibrary reopened(folder);
    EXPECT_EQ(reopened.localIdentifiers(), (QStringList{*first, *second, *third}));
    // The stored bytes are the ones handed in, not a new encoding of the picture; a JPEG encoded
    // again would not compare equal.
    EXPECT_EQ(reopened.data(*first), jpeg);
    EXPECT_EQ(reopened.data(*second), png);
    EXPECT_EQ(reopened.image(*first)->size(), QSize(120, 90));
    EXPECT_EQ(reopened.image(*third)->size(), QSize(16, 16));

    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(filesInFolder().size(), 4); // three photos and the index, nothing else
    for (const QString &name : filesInFolder())
        EXPECT_EQ(mode(folder + '/' + name), 0600u) << qPrintable(name);

    EXPECT_TRUE(library.remove(*second));
    EXPECT_EQ(library.localIdentifiers(), (QStringList{*first, *third}));
    PhotoError error;
    EXPECT_FALSE(library.data(*second, &error));
    EXPECT_EQ(error.kind, PhotoError::Kind::NotFound);
    // Removal takes the photo's file away as well as its index entry: two photos and the index
    // remain.
    EXPECT_EQ(filesInFolder().size(), 3);
}

TEST_F(PhotoLibraryTest, AFailedSaveKeepsNothing)
{
    const auto kept = library.save(encoded(noisyPicture(8, 8), "PNG"));
    ASSERT_TRUE(kept);
    // Taken after one good save, so the comparison at the end covers both that photo and the
    // index.
    const QStringList before = filesInFolder();

    struct Case {
        const char *name;
        QByteArray bytes;
        PhotoError::Kind kind;
    };
    const QByteArray jpeg = encoded(noisyPicture(200, 200), "JPEG", 95);
    const Case refused[] = {
        {"not a picture", "<html>ikke et bilde</html>", PhotoError::Kind::NotAnImage},
        {"truncated jpeg", jpeg.left(jpeg.size() - 100), PhotoError::Kind::Damaged},
        {"100 megapixels", pngClaiming(10'000, 10'000), PhotoError::Kind::TooLarge},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        PhotoError error;
        EXPECT_FALSE(library.save(c.bytes, &error));
        EXPECT_EQ(error.kind, c.kind);
    }
    {
        SCOPED_TRACE("a full disk");
        // The picture has to be larger than the limit, or the write would fit and the case would
        // not test a failure.
        ASSERT_GT(jpeg.size(), 16 * 1024);
        testsupport::FileSizeLimit limit(16 * 1024);
        PhotoError error;
        EXPECT_FALSE(library.save(jpeg, &error));
        EXPECT_EQ(error.kind, PhotoError::Kind::SaveFailed);
    }
    {
        SCOPED_TRACE("an index that cannot be written");
        QFile::rename(folder + "/index.json", folder + "/index.saved");
        // A directory under the index's name makes writing the index fail while the photo itself
        // can still be written. The save must then take its photo file back, which the comparison
        // of file lists below checks.
        QDir(folder).mkdir("index.json");
        PhotoError error;
        EXPECT_FALSE(library.save(encoded(noisyPicture(8, 8), "PNG"), &error));
        EXPECT_EQ(error.kind, PhotoError::Kind::SaveFailed);
        // The index has to be back in place before the checks below, which expect the first photo
        // to be listed still.
        QDir(folder).rmdir("index.json");
        QFile::rename(folder + "/index.saved", folder + "/index.json");
    }
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_EQ(library.localIdentifiers(), QStringList{*kept});
    EXPECT_TRUE(library.save(jpeg)) << "the library works again once there is room";
}

TEST_F(PhotoLibraryTest, ReadsOnlyWhatItsIndexNamesInsideItsFolder)
{
    const auto kept = library.save(encoded(noisyPicture(8, 8), "PNG"));
    ASSERT_TRUE(kept);
    QFile outside(scratch.filePath("hemmelig.jpg"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // A real JPEG, so that a refusal can only come from where the file lies and not from its
    // contents.
    outside.write(encoded(noisyPicture(8, 8), "JPEG"));
    outside.close();
    // An index entry that points out of the folder is not followed.
    QFile index(folder + "/index.json");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(R"({"photos": [{"localIdentifier": "UTE", "file": "../hemmelig.jpg"}]})");
    index.close();
    // The three cases are an entry whose path leaves the folder, a path used as an identifier, and
    // the photo saved above. The last one's file is still on disk, but the rewritten index no
    // longer names it, and the library that was already open has to notice.
    for (const QString &identifier : {QStringLiteral("UTE"), QStringLiteral("../hemmelig.jpg"), *kept}) {
        PhotoError error;
        EXPECT_FALSE(library.data(identifier, &error)) << qPrintable(identifier);
        EXPECT_EQ(error.kind, PhotoError::Kind::NotFound);
    }

    // A folder that is a link to somewhere else is not ours: no access.
    const QString linked = scratch.filePath("Lenket");
    // The link leads to an existing folder that the test can write to, so the denial is due to the
    // link itself.
    ASSERT_TRUE(QFile::link(scratch.path(), linked));
    PhotoLibrary elsewhere(linked);
    EXPECT_EQ(elsewhere.authorizationStatus(), PhotoLibrary::AuthorizationStatus::Denied);
    PhotoError error;
    EXPECT_FALSE(elsewhere.save(encoded(noisyPicture(8, 8), "PNG"), &error));
    EXPECT_EQ(error.kind, PhotoError::Kind::AccessDenied);
}

// A process killed inside a save leaves the photo's file before the index names it, or a
// temporary; the next process that opens the library removes them, and keeps what is not its own.
TEST_F(PhotoLibraryTest, WhatAKilledSaveLeftIsRemovedWhenTheLibraryOpens)
{
    const auto kept = library.save(encoded(noisyPicture(8, 8), "PNG"));
    ASSERT_TRUE(kept);
    // The folder as a later process finds it (this process has opened `folder` already).
    const QString later = scratch.filePath(QStringLiteral("Later"));
    ASSERT_TRUE(QDir().mkpath(later));
    for (const QString &name : filesInFolder())
        ASSERT_TRUE(QFile::copy(folder + '/' + name, later + '/' + name));
    // The first name looks like a photo that the index does not list; the other two are a photo
    // name and the index name with a six-character suffix. In contrast, index.json.bak below has a
    // three-letter suffix and must stay.
    const QStringList leftovers{QStringLiteral("0f4c2a9e-1b2d-4c3e-9f00-123456789abc.jpg"),
                                QStringLiteral("0f4c2a9e-1b2d-4c3e-9f00-123456789abc.jpg.Xy12Zq"),
                                QStringLiteral("index.json.a1B2c3")};
    const QStringList foreign{QStringLiteral("notater.txt"), QStringLiteral("index.json.bak")};
    for (const QString &name : leftovers + foreign) {
        QFile file(later + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    const PhotoLibrary reopened(later);
    EXPECT_EQ(reopened.localIdentifiers(), QStringList{*kept});
    EXPECT_EQ(reopened.data(*kept), library.data(*kept));
    QStringList expected = QDir(folder).entryList(QDir::Files) + foreign;
    // Sorted by name with case, the same order that QDir::Name gives the listing below.
    expected.sort();
    EXPECT_EQ(QDir(later).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// Whatever the process's umask, the folders made on the way to the library are the user's alone.
TEST_F(PhotoLibraryTest, FoldersMadeOnTheWayArePrivateUnderAnOpenUmask)
{
    const QString deep = scratch.filePath(QStringLiteral("a/b/Photos"));
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // would leave the test on failure. With 0 nothing is masked, and the private modes must come
    // from the library.
    const mode_t previous = ::umask(0);
    const auto saved = PhotoLibrary(deep).save(encoded(noisyPicture(8, 8), "PNG"));
    ::umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(mode(scratch.filePath("a")), 0700u);
    EXPECT_EQ(mode(scratch.filePath("a/b")), 0700u);
    EXPECT_EQ(mode(deep), 0700u);
    for (const QString &name : QDir(deep).entryList(QDir::Files))
        EXPECT_EQ(mode(deep + '/' + name), 0600u) << qPrintable(name);
}

} // namespace photolibrarytest
