/*
 * Tests how files handed to the application become editors and toasts. The fixture writes a PNG, a
 * sideways JPEG and a text file to a temporary folder and puts recording editors and toasts in the
 * opener's static neighbours. `FileEditorOpener::open` only starts a request, so tests go through
 * `openNow`, which waits until the opener is idle, before they read `opened` and `messages`.
 * Several plain `open` calls followed by one `openNow` make a burst, which shares one file cap and
 * one toast. The later tests cover what is refused: oversized pictures, disguised files, pipes and
 * devices, and pictures beyond the shared pixel budget.
 */
#include "App/FileEditorOpener.h"

#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Linux/LocalApplicationEvents.h"
#include "Platform/Fake/FakeDefaultOpener.h"
#include "Platform/Services.h"
#include "QuickAccess/ToastInterface.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenedEditor {
    CaptureResult result;
    std::optional<QUuid> key;
    std::optional<QString> sourceFile;
};

// Writes down each open, even when the key was seen before, so bringing an editor forward adds an
// entry too. Tests tell the same editor by its equal key, not by the count.
struct RecordingEditors : EditorWindowManagerInterface {
    void open(const CaptureResult& result, const AnnotationList&, const std::optional<QUuid>& key,
              const std::optional<QString>& sourceFile) override
    {
        opened.push_back({result, key, sourceFile});
    }
    EditorViewModel* open(const CaptureResult& result, const AnnotationList& annotations, const std::optional<QUuid>& key,
                          const std::optional<QString>& sourceFile, EditorCallbacks) override
    {
        // Goes through the other overload, so an open is recorded once whichever one the opener
        // calls. The callbacks are dropped.
        open(result, annotations, key, sourceFile);
        return nullptr;
    }
    void close(const QUuid&) override {}
    bool commitAndClose(const QUuid&, bool) override { return false; }
    std::vector<OpenedEditor> opened;
};

// Updates in place are counted like new toasts, so the size of `messages` covers both ways of
// showing one.
struct RecordingToasts : ToastInterface {
    void present(const ToastContent& content, std::optional<DisplayId>, bool sound) override
    {
        messages << content.message;
        sounds << sound;
        last = content;
    }
    void setHiddenForCapture(bool) override {}
    void dismiss(bool) override {}
    void updateInPlace(const ToastContent& content, bool sound) override { present(content, std::nullopt, sound); }
    QStringList messages;
    QList<bool> sounds;
    ToastContent last;
};

// A JPEG whose EXIF orientation says "turned a quarter turn" (6).
QByteArray sidewaysJpeg(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // The lengths are given because the bytes contain zeros, at which a plain string literal would
    // be cut off.
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2) // one entry
        + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + QByteArray(4, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes but not the marker before it. Here the TIFF part
    // is 8 + 2 + 12 + 4 = 26 bytes, with the "Exif" header 32, so the length is 34, written high
    // byte first as 0 and 34.
    const int length = int(exif.size()) + 2;
    const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + exif;
    // A JPEG begins with a two-byte start marker, and the new segment goes right behind it, ahead
    // of everything the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

class FileEditorOpenerTest : public testing::Test {
protected:
    FileEditorOpenerTest()
    {
        // In order: the editors, the toasts, the display for toasts and the pixels held by open
        // editors. The last reads `openPixels` at each call, so a test can change it later.
        FileEditorOpener::neighbours() = {&editors, &toasts, [] { return std::optional<DisplayId>(7); },
                                          [this](const QUuid&) { return openPixels; }};
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        pngPath = folder.filePath(QStringLiteral("shot.png"));
        image.save(pngPath);
        jpegPath = folder.filePath(QStringLiteral("photo.jpg"));
        QFile jpeg(jpegPath);
        jpeg.open(QIODevice::WriteOnly);
        // The stored picture stays 40 × 20; only the added orientation tells a reader to turn it.
        jpeg.write(sidewaysJpeg(image));
        jpeg.close();
        textPath = folder.filePath(QStringLiteral("notes.txt"));
        QFile text(textPath);
        text.open(QIODevice::WriteOnly);
        text.write("not an image");
    }
    // The neighbours point at members of this fixture, so they are emptied before those members
    // are destroyed.
    ~FileEditorOpenerTest() override { FileEditorOpener::neighbours() = {}; }

    Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // Files are read off the main thread; this waits until the request is through.
    static void openNow(const QList<QUrl>& files)
    {
        FileEditorOpener::open(files);
        // A failed assertion here leaves only this helper, and the calling test carries on. Idle
        // means that earlier `open` calls are through as well, not just this one.
        ASSERT_TRUE(TestSupport::waitUntil([] { return FileEditorOpener::isIdle(); }, 30000));
    }

    QTemporaryDir folder;
    QString pngPath, jpegPath, textPath;
    qint64 openPixels = 0; // what the open editors hold
    RecordingEditors editors;
    RecordingToasts toasts;
};

TEST_F(FileEditorOpenerTest, OpensEachImageUprightAsAnAreaCaptureAtScaleOne)
{
    // The text file stands between the two pictures, which shows that a failure neither stops the
    // files after it nor changes their order.
    openNow({QUrl::fromLocalFile(pngPath), QUrl::fromLocalFile(textPath), QUrl::fromLocalFile(jpegPath)});
    ASSERT_EQ(editors.opened.size(), 2u) << "the text file opens nothing";
    const OpenedEditor& png = editors.opened[0];
    EXPECT_EQ(png.result.image.size(), QSize(40, 20)) << "no orientation: unchanged";
    EXPECT_EQ(png.result.mode, CaptureMode::area);
    EXPECT_EQ(png.result.displayID, std::nullopt);
    EXPECT_EQ(png.result.pixelScale, 1.0);
    // A file's capture takes its id from the same value as the editor key, so the two must agree.
    EXPECT_EQ(png.key, std::optional<QUuid>(png.result.id));
    EXPECT_EQ(png.sourceFile, std::optional<QString>(pngPath));
    // The stored 40 × 20 picture comes out as 20 × 40, so the orientation has been applied to the
    // pixels.
    EXPECT_EQ(editors.opened[1].result.image.size(), QSize(20, 40)) << "turned upright";
    // The file that did not open is said; the offer waits for a request that opens cleanly.
    EXPECT_EQ(toasts.messages, QStringList{QStringLiteral("“notes.txt” could not be opened")});
    // The flag must stay unset when the offer was held back, or the next request could not make
    // it.
    EXPECT_FALSE(defaults().boolValue(PreferenceKeys::defaultEditorNudgeShown));

    openNow({QUrl::fromLocalFile(pngPath), QUrl::fromLocalFile(jpegPath)});
    EXPECT_EQ(toasts.messages.last(), FileEditorOpener::nudgeMessage) << "offered once for the whole list";
    EXPECT_EQ(toasts.messages.size(), 2);
    EXPECT_EQ(toasts.sounds.last(), true);
    EXPECT_TRUE(defaults().boolValue(PreferenceKeys::defaultEditorNudgeShown));
    ASSERT_EQ(toasts.last.actions.size(), 1u);
    EXPECT_EQ(toasts.last.actions[0].title, QStringLiteral("Always open"));

    openNow({QUrl::fromLocalFile(pngPath)});
    EXPECT_EQ(toasts.messages.size(), 2) << "never offered again";
}

TEST_F(FileEditorOpenerTest, AFileKeepsItsEditorKeyUnderEverySpellingOfItsPath)
{
    // The folder has to exist, since Linux resolves "sub/.." by really stepping into "sub".
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    const QString spelledOtherwise = folder.path() + QStringLiteral("/./sub/../shot.png");
    // These two requests are not waited for one by one; the wait in `openNow` below covers all
    // three.
    FileEditorOpener::open({QUrl::fromLocalFile(pngPath)});
    FileEditorOpener::open({QUrl::fromLocalFile(spelledOtherwise)});
    openNow({QUrl::fromLocalFile(jpegPath)});
    // Both spellings are recorded as opens; the equal keys are what makes them one editor.
    ASSERT_EQ(editors.opened.size(), 3u);
    EXPECT_EQ(editors.opened[0].key, editors.opened[1].key);
    EXPECT_NE(editors.opened[0].key, editors.opened[2].key);
}

TEST_F(FileEditorOpenerTest, NoOfferWhenMorvexAlreadyOpensBothTypesOrNothingOpened)
{
    // This request does raise a toast about the failed file, so the check is for the offer's
    // message rather than for no messages at all.
    openNow({QUrl::fromLocalFile(textPath)});
    EXPECT_FALSE(toasts.messages.contains(FileEditorOpener::nudgeMessage));

    auto& desktop = Platform::services().get<Platform::Fake::FakeDefaultOpener>();
    // With the application as default for PNG and JPEG alike there is nothing left to offer,
    // though the picture opens without trouble.
    desktop.defaults = {{QStringLiteral("image/png"), desktop.ownApplication()}, {QStringLiteral("image/jpeg"), desktop.ownApplication()}};
    toasts.messages.clear();
    openNow({QUrl::fromLocalFile(pngPath)});
    EXPECT_TRUE(toasts.messages.isEmpty());
    EXPECT_FALSE(defaults().boolValue(PreferenceKeys::defaultEditorNudgeShown)) << "the offer stays pending";
}

TEST_F(FileEditorOpenerTest, OutsizedAndDisguisedPicturesAreRefusedAmongGoodOnesAndNamed)
{
    // One file is a real PNG of 20000 × 20000 pixels, the other an SVG drawing under a PNG name,
    // so its extension does not match its content.
    const QString vast = folder.filePath(QStringLiteral("vast.png"));
    const QString drawing = folder.filePath(QStringLiteral("drawing.png"));
    for (const auto& [path, bytes] : {std::pair{vast, TestSupport::monochromePng(20000, 20000)},
                                      std::pair{drawing, QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                                                    R"(width="29000" height="29000"/>)")}}) {
        // The file closes at the end of each round, so its bytes are on disk before the opener
        // reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Two requests in a row, as two files handed over at once: one toast names both.
    FileEditorOpener::open({QUrl::fromLocalFile(pngPath), QUrl::fromLocalFile(vast)});
    openNow({QUrl::fromLocalFile(drawing), QUrl::fromLocalFile(jpegPath)});
    // Each request pairs a refused file with a good one, and both good ones still open in the
    // order given.
    ASSERT_EQ(editors.opened.size(), 2u);
    EXPECT_EQ(editors.opened[0].sourceFile, std::optional<QString>(pngPath));
    EXPECT_EQ(editors.opened[1].sourceFile, std::optional<QString>(jpegPath));
    EXPECT_EQ(toasts.messages, QStringList{QStringLiteral("2 files could not be opened")});
    // The names follow the order of the requests, although each comes from a different one.
    EXPECT_EQ(toasts.last.detail, std::optional<QString>(QStringLiteral("“vast.png”, “drawing.png”")));
}

TEST_F(FileEditorOpenerTest, AtMostSoManyFilesOpenAtOnceAndTheToastSaysHowManyWereLeft)
{
    const int cap = FileEditorOpener::maximumFilesAtOnce;
    defaults().set(PreferenceKeys::defaultEditorNudgeShown, true); // only what this test is about
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Five files more than the cap, so that the number left over is known.
    QList<QUrl> files;
    for (int i = 0; i < cap + 5; ++i) {
        const QString path = folder.filePath(QStringLiteral("shot %1.png").arg(i));
        ASSERT_TRUE(image.save(path));
        files << QUrl::fromLocalFile(path);
    }
    // One file named twice is one file; a second request in the same burst shares the cap.
    FileEditorOpener::open(files.mid(0, cap - 1) + QList<QUrl>{files.first()});
    // The first request holds cap - 1 different files and a repeat, which leaves one place. This
    // one brings the remaining six: one opens and five are left. Were the repeat counted, the last
    // place would be gone and the file at index cap - 1 would not open.
    openNow(files.mid(cap - 1));
    ASSERT_EQ(editors.opened.size(), size_t(cap));
    for (int i = 0; i < cap; ++i)
        EXPECT_EQ(editors.opened[i].sourceFile, std::optional<QString>(files[i].toLocalFile()));
    ASSERT_EQ(toasts.messages.size(), 1) << qPrintable(toasts.messages.join(QStringLiteral(" | ")));
    EXPECT_EQ(toasts.last.message, QStringLiteral("Opened the first %1 files").arg(cap));
    EXPECT_TRUE(toasts.last.detail.value_or(QString()).startsWith(QStringLiteral("5 more were not opened")))
        << qPrintable(toasts.last.detail.value_or(QString()));

    // The next burst opens again.
    openNow({files.last()});
    // The file opened now is one of the five left over before, so being left out does not bar it
    // later.
    EXPECT_EQ(editors.opened.size(), size_t(cap + 1));
}

// Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends.
// Reading either would hang, so both must be refused, and meanwhile the running instance must
// still answer a second start.
TEST_F(FileEditorOpenerTest, APipeOrADeviceHandedOverNeverHoldsUpTheInstance)
{
    const QString pipe = folder.filePath(QStringLiteral("x.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Platform::Linux::LocalApplicationEvents instance;
    ASSERT_EQ(instance.claimInstance({}), Platform::ApplicationEvents::Role::primary);
    bool reopened = false;
    QObject::connect(&instance, &Platform::ApplicationEvents::reopenRequested, [&] { reopened = true; });

    // Should the pipe be read after all, a writer comes after ten seconds so that the test ends.
    std::atomic<bool> answered{false}, writerNeeded{false};
    std::thread rescue([&] {
        // Looks every 100 ms, 100 times, so it gives up after about ten seconds. That is within
        // the 15 seconds of the wait below, so a blocked reader is released before that wait runs
        // out.
        for (int i = 0; i < 100 && !answered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (answered)
            return;
        writerNeeded = true;
        // Opened for reading and writing without blocking, so this thread cannot get stuck on the
        // pipe itself. It gives a waiting reader its writer, and closing it then ends the reader's
        // input.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        ::close(fd);
    });

    FileEditorOpener::open({QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(QStringLiteral("/dev/zero"))});
    // A second start asks the instance to come forward meanwhile.
    std::atomic<int> handOver{-1};
    std::thread secondStart([&] { handOver = int(Platform::Linux::LocalApplicationEvents::handOver({})); });
    // Expects rather than asserts: an assertion would return from the test with both threads still
    // joinable, and destroying such a thread ends the process.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return reopened && handOver >= 0; }, 15000));
    // Set before the joins, or the rescue thread would wait out its ten seconds and then report
    // that a writer was needed.
    answered = true;
    secondStart.join();
    rescue.join();
    EXPECT_FALSE(writerNeeded) << "the pipe held the instance up";
    EXPECT_EQ(handOver, int(Platform::Linux::LocalApplicationEvents::HandOver::taken));

    ASSERT_TRUE(TestSupport::waitUntil([] { return FileEditorOpener::isIdle(); }, 15000));
    EXPECT_TRUE(editors.opened.empty());
    EXPECT_EQ(toasts.messages, QStringList{QStringLiteral("2 files could not be opened")});
    EXPECT_EQ(toasts.last.detail, std::optional<QString>(QStringLiteral("“x.png”, “zero”")));
}

TEST_F(FileEditorOpenerTest, PicturesBeyondWhatTheOpenEditorsMayHoldTogetherAreRefusedBeforeTheyAreDecodedAndNamed)
{
    defaults().set(PreferenceKeys::defaultEditorNudgeShown, true); // only what this test is about
    // The editors open hold all but 1000 pixels of what they may hold together, and each file
    // opened takes its picture's share.
    const auto editorPixels = [this](const QUuid& except) {
        qint64 pixels = FileEditorOpener::maximumEditorPixels - 1000;
        for (const OpenedEditor& e : editors.opened) {
            // The width is widened to 64 bits before the multiplication, so the product cannot
            // overflow an int.
            if (e.key != except)
                pixels += qint64(e.result.image.width()) * e.result.image.height();
        }
        return pixels;
    };
    // Replaces the fixture's function, so `openPixels` plays no part in this test.
    FileEditorOpener::neighbours().openEditorPixels = editorPixels;
    const auto picture = [this](const QString& name, int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return QUrl::fromLocalFile(path);
    };
    const QUrl a = picture(QStringLiteral("a.png"), 20), b = picture(QStringLiteral("b.png"), 20),
               c = picture(QStringLiteral("c.png"), 20), d = picture(QStringLiteral("d.png"), 10),
               e = picture(QStringLiteral("e.png"), 20);
    // 400 + 400 fit; c's 400 do not beside them, d's 100 still do, e's 400 no longer.
    openNow({a, b, c, d, e});
    ASSERT_EQ(editors.opened.size(), 3u);
    EXPECT_EQ(editors.opened[0].sourceFile, std::optional<QString>(a.toLocalFile()));
    EXPECT_EQ(editors.opened[1].sourceFile, std::optional<QString>(b.toLocalFile()));
    EXPECT_EQ(editors.opened[2].sourceFile, std::optional<QString>(d.toLocalFile()));
    EXPECT_EQ(toasts.messages, QStringList{QStringLiteral("2 files could not be opened")});
    EXPECT_EQ(toasts.last.detail, std::optional<QString>(QStringLiteral("“c.png”, “e.png”")));

    // One alone says why; a file whose own editor is open comes forward as before.
    toasts.messages.clear();
    // Only 100 pixels are left after a, b and d, so c's 400 are still too many.
    openNow({c});
    EXPECT_EQ(toasts.last.message, QStringLiteral("“c.png” could not be opened"));
    EXPECT_TRUE(toasts.last.detail.value_or(QString()).startsWith(
        QStringLiteral("It is too large to open beside the pictures open now (20 × 20 pixels).")))
        << qPrintable(toasts.last.detail.value_or(QString()));
    toasts.messages.clear();
    // Without a's own 400 pixels there is room for 500, so it fits; counted against itself it
    // would be refused with 100 left.
    openNow({a});
    EXPECT_TRUE(toasts.messages.isEmpty());
    // Four entries for three different files, as the recorder notes the repeated open too.
    ASSERT_EQ(editors.opened.size(), 4u);
    EXPECT_EQ(editors.opened[3].key, editors.opened[0].key) << "the same editor, brought forward";
}

} // namespace
