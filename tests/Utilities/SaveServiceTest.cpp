/*
 * Runs the image saving code against a real temporary folder and reads the files back to check
 * what landed on disk. The fixture points the save folder preference at that folder; a test then
 * changes stored defaults and saves, and the new settings apply from the next save on. Direct
 * saves and overwrites come first, then temporary copies, the save dialog and the editor's
 * background queue. The dialog and the queue finish later, so tests that expect a result wait for
 * the callback. Those callbacks write to the test's locals by reference, so the wait also has to
 * end before the test does.
 */
#include "Capture/Imaging/ImageDecoder.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/FileDialogLayout.h"
#include "Utilities/SaveService.h"
#include "Utilities/TemporaryCopies.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTreeView>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <latch>
#include <sys/stat.h>
#include <thread>

namespace K = PreferenceKeys;

namespace {

// Format_RGB32 has no alpha channel, so the automatic format choice finds no transparency in these
// images.
QImage opaque(int w, int h, QRgb color = qRgb(30, 120, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// qRgb sets alpha to 255, so after the fill the whole image is opaque. Writing the raw value 0
// then makes pixel (0, 0) fully transparent, and it is the only one.
QImage withTransparentCorner(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(200, 40, 40));
    image.setPixel(0, 0, 0);
    return image;
}

using TestSupport::readFile;
using TestSupport::writeFile;

// What the bytes really are, whatever the file is called.
std::optional<ImageFormat> sniff(const QByteArray& bytes)
{
    // startsWith reads the literal up to its terminating NUL, so a signature can be compared only
    // as far as its first zero byte.
    if (bytes.startsWith("\x89PNG"))
        return ImageFormat::png;
    if (bytes.startsWith("\xff\xd8"))
        return ImageFormat::jpeg;
    // Little-endian TIFF begins with II and then 42, which is the asterisk. Big-endian TIFF has a
    // zero byte before the 42, so only its two letters are compared.
    if (bytes.startsWith("II*") || bytes.startsWith("MM"))
        return ImageFormat::tiff;
    // The first four bytes hold the length of the box and vary, so the box type and brand are
    // compared from offset 4.
    if (bytes.mid(4, 8) == "ftypheic")
        return ImageFormat::heic;
    return std::nullopt;
}

// Gives the tests access to revealedFiles(), which the Workspace interface is cast down for. The
// cast yields null unless the registered service is the fake, and the callers use the result
// without a check, so the fake must be registered before they run.
std::shared_ptr<Platform::Fake::FakeWorkspace> workspace()
{
    return std::dynamic_pointer_cast<Platform::Fake::FakeWorkspace>(Platform::services().find<Platform::Workspace>());
}

// Gives each test an empty save folder of its own. GoogleTest builds a new fixture object per
// test, so files and the numbers in their names do not carry over from one test to the next.
class SaveServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without a folder.
        ASSERT_TRUE(m_folder.isValid());
        Preferences::registerDefaults(defaults());
        // Without this the saves would go to the default save directory. Tests of that fallback
        // remove the key again.
        defaults().set(K::saveLocationBookmark, Preferences::saveFolderBookmark(m_folder.path()));
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    QString folder() const { return m_folder.path(); }
    QString inFolder(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    // Hidden files are listed too, because the side files of a save begin with a dot and would
    // otherwise escape the counts. Sorting by name lets a test compare the whole list.
    QStringList files() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // One fixed date for all saves, so repeated saves ask for the same name and the numbering
    // comes into play.
    const QDateTime date{QDate(2024, 3, 5), QTime(9, 7, 2)};
    // The name that date gives as long as a test sets no template of its own.
    const QString stem = QStringLiteral("Screenshot 2024-03-05 at 09.07.02");

private:
    // Deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(SaveServiceTest, ResolvedFormat)
{
    struct Case {
        const char* name;
        bool automatic;
        std::optional<QString> stored;
        QImage image;
        ImageFormat expected;
    };
    // The automatic rows store "tiff" to show that the stored format is ignored while automatic is
    // on. 999 x 1000 is 999,000 pixels and stays PNG, while 1000 x 1000 reaches 1,000,000 and
    // becomes JPEG. The 4000 x 3000 image is far above that limit, yet one transparent pixel keeps
    // it PNG.
    const Case cases[] = {
        {"fixed jpeg", false, QStringLiteral("jpeg"), opaque(10, 10), ImageFormat::jpeg},
        {"fixed heic", false, QStringLiteral("heic"), opaque(10, 10), ImageFormat::heic},
        {"fixed tiff", false, QStringLiteral("tiff"), opaque(10, 10), ImageFormat::tiff},
        {"unknown name", false, QStringLiteral("webp"), opaque(10, 10), ImageFormat::png},
        {"raw values are case-sensitive", false, QStringLiteral("JPEG"), opaque(10, 10), ImageFormat::png},
        {"missing", false, std::nullopt, opaque(10, 10), ImageFormat::png},
        {"auto, 999 x 1000", true, QStringLiteral("tiff"), opaque(999, 1000), ImageFormat::png},
        {"auto, 1000 x 1000", true, QStringLiteral("tiff"), opaque(1000, 1000), ImageFormat::jpeg},
        {"auto, transparent corner", true, QStringLiteral("tiff"), withTransparentCorner(4000, 3000), ImageFormat::png},
    };
    for (const auto& c : cases) {
        defaults().set(K::saveFormatAuto, c.automatic);
        // Both keys are written for each row, so nothing is left over from the row before. An
        // invalid QVariant stands for a format that is not stored.
        defaults().set(K::imageFormat, c.stored ? QVariant(*c.stored) : QVariant());
        EXPECT_EQ(SaveService::resolvedFormat(c.image), c.expected) << c.name;
    }
}

TEST_F(SaveServiceTest, NewFilesAreNumberedFromTwo)
{
    // All three saves want the same name. The first gets it without a number and the next ones
    // count on from 2.
    const QImage image = opaque(20, 10);
    const auto first = SaveService::saveToDefaultLocation(image, date);
    const auto second = SaveService::saveToDefaultLocation(image, date);
    const auto third = SaveService::saveToDefaultLocation(image, date);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*first, inFolder(stem + ".png"));
    EXPECT_EQ(*second, inFolder(stem + " 2.png"));
    EXPECT_EQ(*third, inFolder(stem + " 3.png"));
    const auto decoded = ImageDecoder::decodeFile(*third);
    ASSERT_TRUE(decoded);
    // PNG is lossless, so the pixels can be compared exactly once the decoded image is in the same
    // pixel format as the source.
    EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGB32), image);
    // No side files are left behind.
    EXPECT_EQ(files().size(), 3);
}

TEST_F(SaveServiceTest, EveryFormatLandsUnderItsOwnExtension)
{
    for (const ImageFormat format : allCases<ImageFormat>()) {
        // The raw value is both the stored setting and the file extension, so a JPEG saved here
        // ends in .jpeg, not .jpg. The date stays the same, but the extensions differ and no file
        // needs a number.
        defaults().set(K::imageFormat, rawValue(format));
        const auto path = SaveService::saveToDefaultLocation(opaque(16, 16), date);
        ASSERT_TRUE(path) << rawValue(format).toStdString();
        EXPECT_EQ(QFileInfo(*path).suffix(), rawValue(format));
        EXPECT_EQ(sniff(readFile(*path)), format) << rawValue(format).toStdString();
        // The signature check reads only the first bytes; decoding shows that the rest of the file
        // is usable too.
        EXPECT_TRUE(ImageDecoder::decodeFile(*path)) << rawValue(format).toStdString();
    }
}

TEST_F(SaveServiceTest, RetinaDownscale)
{
    defaults().set(K::retinaDownscale, true);
    defaults().set(K::saveFormatAuto, true);
    struct Case {
        std::optional<double> scale;
        QSize expected;
    };
    // A ratio below 1 would enlarge the image, and saving does not enlarge, as the 0.5 row shows.
    const double screen = std::max(1.0, QGuiApplication::primaryScreen()->devicePixelRatio());
    // The width and height are divided by the scale, so 2.0 halves 1600 x 1000 to 800 x 500. With
    // no scale given, the ratio of the primary screen is used instead.
    const Case cases[] = {
        {2.0, QSize(800, 500)}, // 400,000 pixels after scaling: png, not jpeg
        {1.0, QSize(1600, 1000)},
        {0.5, QSize(1600, 1000)},
        {std::nullopt, QSize(int(std::lround(1600 / screen)), int(std::lround(1000 / screen)))},
    };
    for (const auto& c : cases) {
        const auto path = SaveService::saveToDefaultLocation(opaque(1600, 1000), date, c.scale);
        ASSERT_TRUE(path);
        if (!c.scale) {
            // Off the main thread the screen is asked for through the main loop.
            std::optional<std::optional<QString>> background;
            // Neither a source nor an earlier saved path is given, so this writes a new file and
            // can be compared with the direct save above.
            SaveService::saveEditorImageInBackground(opaque(1600, 1000), std::nullopt, std::nullopt, std::nullopt,
                                                     [&](std::optional<QString> p, const QString&) { background = p; });
            ASSERT_TRUE(TestSupport::waitUntil([&] { return background.has_value(); }));
            ASSERT_TRUE(*background);
            EXPECT_EQ(ImageDecoder::decodeFile(**background)->size(), c.expected);
        }
        const auto decoded = ImageDecoder::decodeFile(*path);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), c.expected) << c.scale.value_or(-1);
        // The automatic format is chosen from the size after scaling. 1600 x 1000 is 1,600,000
        // pixels and gives JPEG, although the same image at scale 2.0 gives PNG.
        EXPECT_EQ(c.expected.width() * c.expected.height() >= 1'000'000 ? ImageFormat::jpeg : ImageFormat::png,
                  sniff(readFile(*path)));
    }
}

TEST_F(SaveServiceTest, PreEncodedPngOnlyWhenThePixelsAreUnchanged)
{
    // Not a real PNG on purpose: finding these exact bytes in the file proves that they were
    // written as handed over and the image was not encoded again.
    const QByteArray marker("pre-encoded png bytes");
    const auto asIs = SaveService::saveToDefaultLocation(opaque(20, 20), date, 2.0, marker);
    ASSERT_TRUE(asIs);
    EXPECT_EQ(readFile(*asIs), marker);

    // Downscaling at 2.0 turns 20 x 20 into 10 x 10. The ready-made bytes stand for the full-size
    // pixels, so the image has to be encoded afresh.
    defaults().set(K::retinaDownscale, true);
    const auto scaled = SaveService::saveToDefaultLocation(opaque(20, 20), date, 2.0, marker);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(ImageDecoder::decodeFile(*scaled)->size(), QSize(10, 10));

    // With downscaling off the pixels are unchanged again, so only the JPEG setting can rule out
    // the ready-made PNG bytes.
    defaults().set(K::retinaDownscale, false);
    defaults().set(K::imageFormat, QStringLiteral("jpeg"));
    const auto jpeg = SaveService::saveToDefaultLocation(opaque(20, 20), date, 2.0, marker);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(sniff(readFile(*jpeg)), ImageFormat::jpeg);
}

TEST_F(SaveServiceTest, ConcurrentSavesKeepEveryFile)
{
    constexpr int writers = 8;
    // Holds each thread until all eight have arrived, so that they compete for the same file name
    // at nearly the same moment.
    std::latch start(writers);
    // Sized before the threads start. Each thread writes only its own element and the vector does
    // not grow, so no lock is needed.
    std::vector<std::optional<QString>> results(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // The red values run from 0 to 140 in steps of 20, one per thread. The files are PNG,
            // so the value reads back exactly and tells which image a file holds.
            results[size_t(i)] = SaveService::saveToDefaultLocation(opaque(64, 64, qRgb(i * 20, 0, 0)), date);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Sets drop duplicates: two saves that returned the same path, or one image that overwrote
    // another, would leave fewer than eight entries.
    QSet<QString> paths;
    QSet<int> reds;
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        paths.insert(*result);
        const auto decoded = ImageDecoder::decodeFile(*result);
        ASSERT_TRUE(decoded);
        reds.insert(qRed(decoded->pixel(0, 0)));
    }
    EXPECT_EQ(paths.size(), writers);
    EXPECT_EQ(reds.size(), writers); // every image survived in a file of its own
    EXPECT_EQ(files().size(), writers);
}

TEST_F(SaveServiceTest, SaveIntoADeletedFolderRecreatesIt)
{
    // With no chosen folder stored, saves go to the default save directory.
    defaults().remove(K::saveLocationBookmark);
    const QString fallback = Preferences::defaultSaveDirectory();
    QDir(fallback).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(fallback));
    const auto path = SaveService::saveToDefaultLocation(opaque(8, 8), date);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), fallback);
    // This folder lies outside the fixture's temporary one, so it has to be removed here. A later
    // test expects to find no files in it.
    QDir(fallback).removeRecursively();
}

TEST_F(SaveServiceTest, SaveIntoADeletedChosenFolderRecreatesIt)
{
    // Two levels are missing, so the save has to create the parent folder as well. The path is
    // stored although nothing exists there yet.
    const QString chosen = QDir(folder()).filePath(QStringLiteral("chosen/shots"));
    defaults().set(K::saveLocationBookmark, Preferences::saveFolderBookmark(chosen));
    ASSERT_FALSE(QFileInfo::exists(chosen));
    const auto path = SaveService::saveToDefaultLocation(opaque(8, 8), date);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), chosen);
}

TEST_F(SaveServiceTest, AFailingSaveReportsFailure)
{
    // The save folder's place is taken by a plain file, so nothing can be written into it.
    defaults().remove(K::saveLocationBookmark);
    const QString blocked = Preferences::defaultSaveDirectory();
    QDir(blocked).removeRecursively();
    // The parent may not exist yet, and the plain file below can only be created inside an
    // existing folder.
    QDir().mkpath(QFileInfo(blocked).absolutePath());
    writeFile(blocked, "not a folder");
    QString why;
    EXPECT_FALSE(SaveService::saveToDefaultLocation(opaque(8, 8), date, std::nullopt, std::nullopt, &why));
    EXPECT_FALSE(why.isEmpty()) << "the user is told why";
    // Frees the place again, so that later tests can create the default save directory.
    QFile::remove(blocked);

    // A re-save whose target cannot be replaced.
    defaults().set(K::saveLocationBookmark, Preferences::saveFolderBookmark(folder()));
    // A folder holds the target's name, and a file cannot be renamed over a folder.
    QDir(folder()).mkdir(QStringLiteral("taken.png"));
    EXPECT_FALSE(SaveService::overwrite(opaque(8, 8), inFolder(QStringLiteral("taken.png")), 1.0));
}

TEST_F(SaveServiceTest, AChosenFolderThatCannotBeUsedIsNamedNotSwapped)
{
    const QString aFile = inFolder(QStringLiteral("shots"));
    writeFile(aFile, "a file, not a folder");
    // The two rows fail at different steps. In the first the chosen path exists but is a file. In
    // the second the folder is missing and cannot be created, because a part of its path is a
    // file, which the system reports as ENOTDIR. The expected text comes from strerror, so it
    // matches the wording of the system the test runs on.
    const struct {
        const char* name;
        QString chosen;
        QString says;
    } cases[] = {
        {"a file", aFile, QStringLiteral(" is not a folder.")},
        {"below a file", aFile + QStringLiteral("/2024"),
         QStringLiteral(" could not be created: ") + QString::fromLocal8Bit(std::strerror(ENOTDIR))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().set(K::saveLocationBookmark, Preferences::saveFolderBookmark(c.chosen));
        QString why;
        EXPECT_FALSE(SaveService::saveToDefaultLocation(opaque(8, 8), date, std::nullopt, std::nullopt, &why));
        EXPECT_EQ(why, QStringLiteral("The save folder ") + c.chosen + c.says);
        // A save that quietly fell back would leave the user looking in the wrong folder, so the
        // default directory is checked as well.
        EXPECT_TRUE(QDir(Preferences::defaultSaveDirectory()).entryList(QDir::Files).isEmpty())
            << "nothing went to the default folder instead";
    }
}

TEST_F(SaveServiceTest, ATemplateTooLongForAFileNameIsShortenedToFitKeepingTheExtensionAndTheNumber)
{
    // A file name holds 255 bytes of UTF-8 here; names are cut at whole characters.
    const struct {
        const char* name;
        QString templ;
        // The ".png" ending takes 4 bytes and " 2.png" takes 6, which leaves 251 and 249 bytes for
        // the template. At two bytes a character that is 125 and 124 characters. At four bytes it
        // is 62 characters in both cases, counted here as 124 UTF-16 units because left() counts
        // units.
        qsizetype firstStem, secondStem; // characters of the template kept
    } cases[] = {
        {"250 characters: only the numbered name is too long", QString(250, QLatin1Char('x')), 250, 249},
        {"300 characters", QString(300, QLatin1Char('x')), 251, 249},
        {"two bytes a character", QString(200, QChar(0x00E9)), 125, 124},
        {"four bytes a character, two UTF-16 units", QString::fromUcs4(U"\U0001F600").repeated(70), 2 * 62, 2 * 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows both end in a second file of 249 letters and " 2.png". Without
        // clearing the folder, the second row would find that name taken, and the count of two
        // files below would not hold.
        for (const QString& file : files())
            QFile::remove(inFolder(file));
        defaults().set(K::fileNameTemplate, c.templ);
        QString why;
        const auto first = SaveService::saveToDefaultLocation(opaque(8, 8), date, std::nullopt, std::nullopt, &why);
        ASSERT_TRUE(first) << qPrintable(why);
        const auto second = SaveService::saveToDefaultLocation(opaque(8, 8), date, std::nullopt, std::nullopt, &why);
        ASSERT_TRUE(second) << qPrintable(why);
        EXPECT_EQ(*first, inFolder(c.templ.left(c.firstStem) + ".png"));
        EXPECT_EQ(*second, inFolder(c.templ.left(c.secondStem) + " 2.png"));
        for (const QString& path : {*first, *second})
            EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        EXPECT_EQ(files().size(), 2) << "no side file is left";

        // A copy handed to another application too.
        const auto copy = SaveService::writeTempImage(opaque(8, 8), date);
        ASSERT_TRUE(copy);
        EXPECT_EQ(QFileInfo(*copy).fileName(), c.templ.left(c.firstStem) + ".png");
        // The copy lies in a temporary folder outside the fixture's, so the fixture does not clean
        // it up.
        QDir(QFileInfo(*copy).absolutePath()).removeRecursively();
    }
}

TEST_F(SaveServiceTest, SideFilesOfKilledSavesGo)
{
    // Both side files have the same form of name, a dot prefix, a UUID and .part. Only their age
    // will tell them apart.
    const QString stale = QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    const QString running = QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    for (const QString& name : {stale, running, QStringLiteral("kept.png")})
        writeFile(inFolder(name), "x");
    // The stale side file and the picture are set back two minutes, while the running one keeps
    // its fresh time. So the running file shows that age matters, and the equally old kept.png
    // shows that the name matters too.
    for (const QString& name : {stale, QStringLiteral("kept.png")}) {
        QFile file(inFolder(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    SaveService::removeLeftOverSideFiles();
    EXPECT_EQ(files(), (QStringList{running, QStringLiteral("kept.png")}));
}

TEST_F(SaveServiceTest, UnusableImagesWriteNothing)
{
    writeFile(inFolder(QStringLiteral("kept.png")), "old");
    // The last image has only 60,002 pixels, far fewer than others saved in these tests, so it is
    // refused for the length of its side and not for its area.
    const QImage cases[] = {QImage(), QImage(0, 0, QImage::Format_RGB32), QImage(30001, 2, QImage::Format_RGB32)};
    for (const QImage& image : cases) {
        QString why;
        EXPECT_FALSE(SaveService::saveToDefaultLocation(image, date, std::nullopt, std::nullopt, &why));
        EXPECT_EQ(why, QStringLiteral("The image is empty or too large to save."));
        // The target exists and has a usable extension, so only the image can be the reason for
        // the refusal.
        EXPECT_FALSE(SaveService::overwrite(image, inFolder(QStringLiteral("kept.png")), 1.0));
        EXPECT_FALSE(SaveService::overwriteFile(image, inFolder(QStringLiteral("kept.png"))));
        EXPECT_FALSE(SaveService::writeTempImage(image, date));
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("kept.png")});
    EXPECT_EQ(readFile(inFolder(QStringLiteral("kept.png"))), "old");
}

TEST_F(SaveServiceTest, OverwriteOnlyDirectlyInTheSaveFolder)
{
    // The save folder is the parent of this one, which shows that being somewhere below the save
    // folder is not enough for overwrite.
    QDir(folder()).mkdir(QStringLiteral("sub"));
    QTemporaryDir elsewhere;
    const QString inSub = inFolder(QStringLiteral("sub/a.png"));
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("a.png"));
    for (const QString& path : {inSub, outside}) {
        writeFile(path, "old");
        // Both files exist and end in .png, which leaves their place as the only ground for
        // refusing them.
        EXPECT_FALSE(SaveService::overwrite(opaque(8, 8), path, 1.0)) << path.toStdString();
        EXPECT_EQ(readFile(path), "old");
    }
    // Overwrite replaces an existing file and does not create a missing one, even in the right
    // folder.
    EXPECT_FALSE(SaveService::overwrite(opaque(8, 8), inFolder(QStringLiteral("gone.png")), 1.0));
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("gone.png"))));
}

// A saved capture swapped for a link to a file of the user's: re-saving the capture replaces the
// link with the capture and leaves that file as it was. A file the user opened through a link is
// theirs to edit: that one is written where the link points.
TEST_F(SaveServiceTest, ReSavingACaptureSwappedForALinkReplacesTheLinkNeverItsTarget)
{
    QTemporaryDir elsewhere;
    const QString notes = QDir(elsewhere.path()).filePath(QStringLiteral("notes.txt"));
    const QString picture = QDir(elsewhere.path()).filePath(QStringLiteral("picture.png"));
    // One target is a text file and one a picture, to show that neither the name nor the type of
    // the target changes the outcome.
    for (const QString& target : {notes, picture}) {
        SCOPED_TRACE(target.toStdString());
        writeFile(target, "mine");
        const QString saved = inFolder(QStringLiteral("Screenshot.png"));
        // The second round finds the capture written by the first, and a link cannot be created
        // over an existing file.
        QFile::remove(saved);
        ASSERT_TRUE(QFile::link(target, saved));

        EXPECT_TRUE(SaveService::overwrite(opaque(40, 20), saved, 1.0));
        EXPECT_EQ(readFile(target), "mine");
        EXPECT_FALSE(QFileInfo(saved).isSymLink());
        EXPECT_EQ(sniff(readFile(saved)), ImageFormat::png);
    }

    const QString opened = QDir(elsewhere.path()).filePath(QStringLiteral("opened.png"));
    // The picture still holds the text "mine" from the loop, so a PNG signature in it afterwards
    // can only have come through this link.
    ASSERT_TRUE(QFile::link(picture, opened));
    EXPECT_TRUE(SaveService::overwriteFile(opaque(40, 20), opened));
    EXPECT_TRUE(QFileInfo(opened).isSymLink());
    EXPECT_EQ(sniff(readFile(picture)), ImageFormat::png);
}

TEST_F(SaveServiceTest, OverwriteWritesTheFormatTheExtensionNames)
{
    defaults().set(K::imageFormat, QStringLiteral("tiff")); // must not leak into any file below
    defaults().set(K::retinaDownscale, true);
    struct Case {
        const char* name;
        std::optional<ImageFormat> expected; // nothing: refused, file untouched
    };
    // The extension is matched without regard to case, and both spellings of JPEG, HEIC and TIFF
    // are accepted. A name with an unsupported extension or none is refused.
    const Case cases[] = {
        {"a.png", ImageFormat::png},   {"b.PNG", ImageFormat::png},   {"c.jpeg", ImageFormat::jpeg},
        {"d.jpg", ImageFormat::jpeg},  {"e.JPG", ImageFormat::jpeg},  {"f.heic", ImageFormat::heic},
        {"g.heif", ImageFormat::heic}, {"h.tiff", ImageFormat::tiff}, {"i.tif", ImageFormat::tiff},
        {"j.bmp", std::nullopt},       {"noextension", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = inFolder(QString::fromLatin1(c.name));
        for (const bool fromFileManager : {false, true}) {
            // Written again before each attempt. Both calls need an existing file, and the old
            // text shows whether a refused call left it alone.
            writeFile(path, "old");
            const bool written = fromFileManager ? SaveService::overwriteFile(opaque(40, 20), path)
                                                 : SaveService::overwrite(opaque(40, 20), path, 2.0);
            EXPECT_EQ(written, c.expected.has_value()) << c.name << " " << fromFileManager;
            const QByteArray bytes = readFile(path);
            if (!c.expected) {
                EXPECT_EQ(bytes, "old") << c.name;
                continue;
            }
            EXPECT_EQ(sniff(bytes), c.expected) << c.name << " " << fromFileManager;
            // The editor's re-save of a capture is downscaled; a file from the file manager keeps its size.
            EXPECT_EQ(ImageDecoder::decode(bytes)->size(), fromFileManager ? QSize(40, 20) : QSize(20, 10)) << c.name;
        }
    }
    // Like overwrite, this call does not create a file that is missing.
    EXPECT_FALSE(SaveService::overwriteFile(opaque(8, 8), inFolder(QStringLiteral("missing.png"))));
}

TEST_F(SaveServiceTest, TemporaryCopiesGetPrivateFoldersOfTheirOwnAndGoWhenRemoved)
{
    // Both copies ask for the same name at the same date. Each gets a folder of its own, so
    // neither needs a number and the receiving application sees the plain name.
    const auto first = SaveService::writeTempImage(opaque(8, 8), date);
    const auto second = SaveService::writeTempImage(opaque(8, 8), date);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(QFileInfo(*first).fileName(), stem + ".png");
    EXPECT_EQ(QFileInfo(*second).fileName(), stem + ".png");
    EXPECT_NE(QFileInfo(*first).absolutePath(), QFileInfo(*second).absolutePath());
    const QString run = TemporaryCopies::shared().runFolder();
    // Compared as canonical paths, so a symbolic link on the way to the temporary folder does not
    // make equal folders look different.
    EXPECT_EQ(QFileInfo(QFileInfo(run).absolutePath()).canonicalFilePath(),
              QFileInfo(TemporaryCopies::standardBase()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(TemporaryCopies::standardBase()).absolutePath(), QDir::tempPath());
    for (const QString& path : {*first, *second}) {
        const QString folder = QFileInfo(path).absolutePath();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), run);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask drops the file type bits and leaves the permissions. 0700 gives the owner full
        // access and everyone else none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(ImageDecoder::decodeFile(path));
        // Takes the path of the file but removes the folder around it as well, so no empty folders
        // pile up.
        SaveService::removeTempFile(path);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }

    // The extension is passed without its dot, and the bytes are written as they are.
    const auto file = SaveService::writeTempFile("payload", QStringLiteral("txt"), date);
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(*file).fileName(), stem + ".txt");
    EXPECT_EQ(readFile(*file), "payload");
    SaveService::removeTempFile(*file);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*file).absolutePath()));
}

namespace {

// Waits until a file dialog is visible and returns it, or null when the wait runs out, which is
// why the callers assert the result. With several visible dialogs the last one found wins, so a
// test closes its dialog before it opens another.
QFileDialog* openDialog()
{
    QFileDialog* found = nullptr;
    TestSupport::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST_F(SaveServiceTest, SaveDialogCancelledDoesNothing)
{
    int calls = 0;
    // Returns while the dialog is still open, so the test can find the dialog and answer it like a
    // user. The null argument means no parent window.
    SaveService::saveWithPanel(opaque(8, 8), stem, ImageFormat::png, 0.9, nullptr, [&](const QString&) { ++calls; });
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Without a parent the dialog has no window to stay in front of, so it is kept on top and
    // blocks the whole application. With a parent it blocks only that window, as a later test
    // checks.
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->selectedFiles().value(0), inFolder(stem + ".png"));
    dialog->reject();
    // Gives queued work a chance to run first, so a save started by the cancelled dialog would
    // show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(workspace()->revealedFiles().isEmpty());
}

TEST_F(SaveServiceTest, SaveDialogShowsItsColumnsWholeAndKeepsTheSizeItWasLeftAt)
{
    // A listed name longer than the name column Qt starts with.
    const QString listed = QStringLiteral("Screenshot 2026-01-01 at 07.54.09 of the quarterly report window.png");
    writeFile(inFolder(listed), "x");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    SaveService::saveWithPanel(opaque(8, 8), stem, ImageFormat::png, 0.9, nullptr, [](const QString&) {});
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The preferred size is cut to the space available on the screen, so this also holds on a
    // small display.
    EXPECT_EQ(dialog->size(), FileDialogLayout::minimumSize.boundedTo(screen));
    // In the save folder with the name filled in.
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(inFolder(QString())).absolutePath());
    EXPECT_EQ(dialog->selectedFiles().value(0), inFolder(stem + ".png"));
    auto* tree = dialog->findChild<QTreeView*>();
    ASSERT_TRUE(tree);
    const QFontMetrics metrics(tree->font());
    // The dialog lists the folder in the background, so the column can only grow once the long
    // name has arrived. Hence the wait instead of a direct check.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return tree->header()->sectionSize(0) > metrics.horizontalAdvance(listed); }))
        << tree->header()->sectionSize(0) << " for " << metrics.horizontalAdvance(listed);
    // Size, type and date whole too, and all of them within the list.
    QHeaderView* header = tree->header();
    // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, so it is called
    // through the base class.
    const QAbstractItemView& view = *tree;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        // A hidden column takes no width and would fail the comparisons with its size hints.
        if (header->isSectionHidden(column))
            continue;
        SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        // The column has to fit its widest cell, and the next check does the same for its heading.
        EXPECT_GE(header->sectionSize(column), view.sizeHintForColumn(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        total += header->sectionSize(column);
    }
    EXPECT_LE(total, tree->viewport()->width()) << "the list scrolls sideways";

    // Left smaller, the next dialog opens at that size.
    dialog->resize(700, 450);
    // Cancelling is enough for the size to be remembered; no file has to be saved.
    dialog->reject();
    QCoreApplication::processEvents();
    SaveService::saveWithPanel(opaque(8, 8), stem, ImageFormat::png, 0.9, nullptr, [](const QString&) {});
    QFileDialog* again = openDialog();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), QSize(700, 450));
    again->reject();
    QCoreApplication::processEvents();
}

TEST_F(SaveServiceTest, SaveDialogRefusesAnUnusableImage)
{
    SaveService::saveWithPanel(QImage(), stem, ImageFormat::png, 0.9, nullptr, [](const QString&) {});
    QCoreApplication::processEvents();
    // Looks directly instead of calling openDialog, which would sit out its whole waiting time
    // when, as expected here, no dialog appears.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget) && widget->isVisible());
}

TEST_F(SaveServiceTest, SaveDialogWritesRevealsAndReports)
{
    QWidget window;
    window.show();
    struct Case {
        QString typed;
        ImageFormat format;
        QString expected;
    };
    // The order of the rows matters. The fourth writes "claims.jpg.png", and the fifth asks for
    // the same name again, finds it taken and gets its number before the appended extension.
    const Case cases[] = {
        {QStringLiteral("mine.jpeg"), ImageFormat::jpeg, QStringLiteral("mine.jpeg")},
        {QStringLiteral("short.jpg"), ImageFormat::jpeg, QStringLiteral("short.jpg")},
        {QStringLiteral("plain"), ImageFormat::heic, QStringLiteral("plain.heic")},
        // A name claiming another format gets the real one appended.
        {QStringLiteral("claims.jpg"), ImageFormat::png, QStringLiteral("claims.jpg.png")},
        // ... and never replaces a file of that name, which the dialog did not ask about.
        {QStringLiteral("claims.jpg"), ImageFormat::png, QStringLiteral("claims.jpg 2.png")},
    };
    for (const auto& c : cases) {
        QStringList reported;
        // A fresh list is captured for each row, so a path reported for an earlier row cannot
        // satisfy the wait below.
        SaveService::saveWithPanel(opaque(8, 8), stem, c.format, 0.9, &window, [&](const QString& path) { reported << path; });
        QFileDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Stands in for typing a name into the dialog. It goes in as a full path, so the dialog
        // stays in the save folder.
        dialog->selectFile(inFolder(c.typed));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
        // The report can come after accept() has returned, so the file is read only once a path
        // has arrived.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !reported.isEmpty(); }));
        const QString expected = inFolder(c.expected);
        EXPECT_EQ(reported, QStringList{expected});
        EXPECT_EQ(sniff(readFile(expected)), c.format) << c.typed.toStdString();
        // The folder is shown with the name the file really got, which can differ from the typed
        // one.
        EXPECT_EQ(workspace()->revealedFiles().last(), expected);
    }
}

TEST_F(SaveServiceTest, SaveDialogWhoseFileCannotBeWrittenSaysWhy)
{
    QWidget window;
    window.show();
    // The chosen file lies below a plain file, so no write can succeed.
    writeFile(inFolder(QStringLiteral("plain")), "a file, not a folder");
    QStringList reported;
    QStringList failures;
    // The first callback takes the path of a written file and the second the reason for a failure.
    // The checks below expect only the second to be called, and nothing to be revealed.
    SaveService::saveWithPanel(
        opaque(8, 8), stem, ImageFormat::png, 0.9, &window, [&](const QString& path) { reported << path; },
        [&](const QString& why) { failures << why; });
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->selectFile(inFolder(QStringLiteral("plain/shot.png")));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(failures.front().isEmpty());
    EXPECT_TRUE(workspace()->revealedFiles().isEmpty());
}

TEST_F(SaveServiceTest, EditorSaveFallsThroughToANewFile)
{
    QTemporaryDir elsewhere;
    // This path is not created, so there is no source to write back to. The second path exists but
    // lies outside the save folder, where overwrite is refused. With both ruled out, the editor's
    // image goes into a new file.
    const QString source = QDir(elsewhere.path()).filePath(QStringLiteral("deleted.png"));
    const QString savedOutside = QDir(elsewhere.path()).filePath(QStringLiteral("outside.png"));
    writeFile(savedOutside, "old");
    // The outer optional tells whether the callback has run, the inner one whether a file was
    // written. A single optional could not tell a failed save from one still under way.
    std::optional<std::optional<QString>> result;
    Qt::HANDLE completionThread = nullptr;
    SaveService::saveEditorImageInBackground(opaque(12, 12), source, savedOutside, 1.0, [&](std::optional<QString> path, const QString&) {
        completionThread = QThread::currentThreadId();
        result = path;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    // The save runs on a queue of its own, but the callback comes back on the thread that asked
    // for it, so callers may touch widgets there.
    EXPECT_EQ(completionThread, QThread::currentThreadId());
    ASSERT_TRUE(*result);
    EXPECT_EQ(QFileInfo(**result).absolutePath(), folder());
    EXPECT_EQ(readFile(savedOutside), "old");
}

TEST_F(SaveServiceTest, EditorSaveThatWritesNothingSaysWhy)
{
    const QString aFile = inFolder(QStringLiteral("shots"));
    writeFile(aFile, "a file, not a folder");
    defaults().set(K::saveLocationBookmark, Preferences::saveFolderBookmark(aFile));
    std::optional<std::pair<std::optional<QString>, QString>> result;
    SaveService::saveEditorImageInBackground(opaque(12, 12), std::nullopt, std::nullopt, 1.0,
                                             [&](std::optional<QString> path, const QString& why) { result = {path, why}; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->first);
    // The same text as for a direct save, so the reason survives the way through the background
    // queue.
    EXPECT_EQ(result->second, QStringLiteral("The save folder ") + aFile + QStringLiteral(" is not a folder."));
}

TEST_F(SaveServiceTest, EditorSavesRunInOrder)
{
    const QString source = inFolder(QStringLiteral("opened.png"));
    writeFile(source, "old");
    std::vector<std::optional<QString>> results;
    for (int i = 1; i <= 5; ++i) {
        // All five saves are queued before the first wait and target one file. The callbacks share
        // the vector without a lock because they run on this thread.
        SaveService::saveEditorImageInBackground(opaque(10 * i, 10), source, std::nullopt, 1.0,
                                                 [&](std::optional<QString> path, const QString&) { results.push_back(path); });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return results.size() == 5; }));
    for (const auto& result : results)
        EXPECT_EQ(result, source);
    // The widths run from 10 to 50, so the width of the final file tells which save wrote last.
    EXPECT_EQ(ImageDecoder::decodeFile(source)->width(), 50); // the last save wrote last
    // One worker thread is what keeps the order. With more, an older image could finish after a
    // newer one and replace it.
    EXPECT_EQ(SaveService::editorSaveQueue().maxThreadCount(), 1);
}
