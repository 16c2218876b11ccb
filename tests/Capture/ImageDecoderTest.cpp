/*
 * Runs the decoder's file entry point over paths it must refuse and pictures it must open. The
 * first test builds awkward files in a temporary folder and compares the exact refusal text, so a
 * change of wording or of the order of the checks shows here. The second saves one picture in five
 * formats under the same .png name, so the decoder has to look at the bytes.
 */
#include "Capture/Imaging/ImageDecoder.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ImageDecoder, FilesThatAreNoPlainPictureAreRefusedWithAReason)
{
    QTemporaryDir folder;
    const auto at = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    // Opening a pipe for reading blocks until something writes to it, so the file type has to be
    // known before the open or this case hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(at("folder.png")));
    {
        QFile sparse(at("sparse.png"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(1) << 30)); // 1 GB that takes no space
    }
    // The text is a valid drawing, so the refusal depends on the decoder not accepting SVG,
    // whatever the name claims.
    TestSupport::writeFile(at("drawing.png"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="29000" height="29000" viewBox="0 0 10 10">)"
                             R"(<rect width="10" height="10" fill="red"/></svg>)");
    TestSupport::writeFile(at("vast.png"), TestSupport::monochromePng(20000, 20000));
    TestSupport::writeFile(at("empty.png"), {});

    const struct {
        const char* name;
        QString path;
        QString refusal;
    } cases[] = {
        {"a pipe", at("pipe.png"), QStringLiteral("It is not a regular file.")},
        {"a device", QStringLiteral("/dev/zero"), QStringLiteral("It is not a regular file.")},
        {"a folder", at("folder.png"), QStringLiteral("It is not a regular file.")},
        {"1 GB", at("sparse.png"), QStringLiteral("The file is larger than 256 MB.")},
        {"a drawing named .png", at("drawing.png"), QStringLiteral("It is not an image Morvex opens.")},
        {"20000 x 20000 pixels", at("vast.png"), QStringLiteral("The picture is too large (20000 × 20000 pixels).")},
        {"empty", at("empty.png"), QStringLiteral("The file is empty.")},
        {"missing", at("gone.png"), QStringLiteral("It could not be read: No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a reason left from the case before cannot satisfy the
        // comparison.
        QString refusal;
        EXPECT_FALSE(ImageDecoder::decodeFile(c.path, ImageDecoder::Orientation::upright, &refusal));
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST(ImageDecoder, PicturesAreKnownByTheirContentNotTheirName)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QTemporaryDir folder;
    for (const char* format : {"PNG", "JPEG", "BMP", "TIFF", "WEBP"}) {
        SCOPED_TRACE(format);
        const QString path = folder.filePath(QStringLiteral("picture.png")); // whatever it holds
        ASSERT_TRUE(image.save(path, format));
        const auto decoded = ImageDecoder::decodeFile(path);
        ASSERT_TRUE(decoded);
        // JPEG is lossy, so the sizes are compared and not the pixels.
        EXPECT_EQ(decoded->size(), image.size());
    }
}

} // namespace
