/*
 * Feeds the decoder generated pictures, cut or altered copies of them and hand-built headers, and
 * checks both the accepted size and the kind of each refusal. Bytes go through decode() and paths
 * through decodeFile(), which report a refusal as an empty result plus a filled PhotoError. The
 * noisy pictures keep the encoded data large enough to be cut in a meaningful way.
 */
#include "PictureFixtures.h"

#include "platform/photos/ImageDecoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ImageDecoder;
using platform::PhotoError;
using namespace phototest;

TEST(ImageDecoder, ReadsWholePngAndJpegPictures)
{
    const QImage picture = noisyPicture(64, 48);
    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        const auto image = ImageDecoder::decode(encoded(picture, format));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(64, 48));
    }
    // A trailer after a JPEG's end (some cameras add one) does not make it damaged.
    EXPECT_TRUE(ImageDecoder::decode(encoded(picture, "JPEG") + QByteArray("trailer")));
}

TEST(ImageDecoder, RefusesWhatIsNotAWholePhotoOfAllowedSize)
{
    const QByteArray jpeg = encoded(noisyPicture(200, 150), "JPEG", 90);
    const QByteArray png = encoded(noisyPicture(200, 150), "PNG");
    struct Case {
        const char *name;
        QByteArray bytes;
        PhotoError::Kind kind;
    };
    // The start of the data separates the kinds: without a PNG or JPEG signature it is NotAnImage,
    // with one but incomplete it is Damaged. The limits on pixels and on side length are separate,
    // as 20,000 x 10 is only 200,000 pixels and is still refused. The last case exceeds the byte
    // limit by the 8 bytes of its signature, and reports TooLarge although nothing valid follows.
    const Case cases[] = {
        {"text", "Dette er ikke et bilde", PhotoError::Kind::NotAnImage},
        {"empty", {}, PhotoError::Kind::NotAnImage},
        // Qt reads GIF too, but photos come as PNG or JPEG only.
        {"gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), PhotoError::Kind::NotAnImage},
        {"jpeg cut in half", jpeg.left(jpeg.size() / 2), PhotoError::Kind::Damaged},
        {"jpeg without its last bytes", jpeg.chopped(2), PhotoError::Kind::Damaged},
        {"jpeg signature alone", jpeg.left(3), PhotoError::Kind::Damaged},
        {"png cut in half", png.left(png.size() / 2), PhotoError::Kind::Damaged},
        {"png with a broken header", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x') + png.right(12), PhotoError::Kind::Damaged},
        {"100 megapixels", pngClaiming(10'000, 10'000), PhotoError::Kind::TooLarge},
        {"a side too long", pngClaiming(20'000, 10), PhotoError::Kind::TooLarge},
        {"more bytes than a photo", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(ImageDecoder::kMaximumBytes, '\0'), PhotoError::Kind::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PhotoError error;
        EXPECT_FALSE(ImageDecoder::decode(c.bytes, &error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_FALSE(error.message.isEmpty());
    }
}

TEST(ImageDecoder, ReadsFilesUpToTheLimitOnly)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath("bilde.jpg");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoded(noisyPicture(32, 32), "JPEG"));
    file.close();
    EXPECT_TRUE(ImageDecoder::decodeFile(photo));

    // A huge file is refused by its size, before it is read (the file is sparse).
    QFile huge(folder.filePath("stor.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(ImageDecoder::kMaximumBytes + 1));
    huge.close();
    struct Case {
        QString path;
        PhotoError::Kind kind;
    };
    // One byte over the limit is enough for TooLarge. A missing file and a folder given as a file
    // both count as Unreadable, which keeps them apart from files whose contents are wrong.
    for (const Case &c : {Case{huge.fileName(), PhotoError::Kind::TooLarge}, Case{folder.filePath("mangler.jpg"), PhotoError::Kind::Unreadable},
                          Case{folder.path(), PhotoError::Kind::Unreadable}}) {
        SCOPED_TRACE(qPrintable(c.path));
        PhotoError error;
        EXPECT_FALSE(ImageDecoder::decodeFile(c.path, &error));
        EXPECT_EQ(error.kind, c.kind);
    }
}
