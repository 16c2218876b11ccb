/*
 * Tests how the coordinator brings closed captures back as cards, first from the records it
 * remembers and then from the history. The fixture builds a coordinator over fakes: finishing a
 * capture presents a card, the fake's live set says which cards are still open, and reopening
 * presents the newest capture that is not live. Stored annotations are read from files in a
 * temporary history folder, which takes time, so tests that involve them wait until the
 * coordinator is no longer reopening. The later tests check how little a record keeps in memory
 * and that its picture can still be restored.
 */
#include "CoordinatorFakes.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

namespace {

// The width serves as the picture's mark: tests give each image its own width and tell by it which
// one came back. The colour separates a base image from a flattened one.
QImage sized(int w, QColor color = Qt::red)
{
    QImage image(w, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The history, the cards, the toasts and services() come from the fakes in the base class, so
// tests can change them after the coordinator has been built.
class ReopenTest : public testing::Test, protected CoordinatorFakes {
protected:
    void SetUp() override
    {
        auto& defaults = Platform::services().get<Platform::DefaultsStore>();
        Preferences::registerDefaults(defaults);
        // The stored value is a set of option bits, so 0 means that no after-capture action is
        // chosen. A finished capture still gets its card, which showCard() relies on.
        defaults.set(PreferenceKeys::afterCaptureActions, 0);
        ASSERT_TRUE(dir.isValid());
        // The fake history names the same folder that writeAnnotations() writes to, which is how
        // the coordinator finds the files.
        history.folder = dir.path();
        CaptureCoordinator::Services s = services(nullptr, &defaults);
        // Reads the member at the time of the call, so a test can take the screen away later by
        // resetting it.
        s.displayUnderPointer = [this] { return display; };
        coordinator = std::make_unique<CaptureCoordinator>(s);
    }

    void writeAnnotations(const QUuid& id, const QByteArray& json)
    {
        // The file name needs the id without braces and in upper case, while QUuid writes lower
        // case; on a case-sensitive file system the lower-case name would be another file. Opening
        // for writing alone truncates, so a second call replaces the earlier content.
        QFile file(QDir(dir.path()).filePath(id.toString(QUuid::WithoutBraces).toUpper() + "_annotations.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Adds both the list entry and its full image. An entry without an image is passed over when
    // reopening, so the two belong together.
    HistoryEntry addEntry(int width, QString mode = "window", std::optional<QString> savedPath = std::nullopt)
    {
        HistoryEntry e{QUuid::createUuid(), QDateTime::currentDateTime(), mode, 2.0, savedPath, std::nullopt};
        history.list.push_back(e);
        history.full[e.id] = sized(width);
        return e;
    }

    // Waits for the background work before returning, so the next step starts with the capture
    // settled. The returned id is the one to put into the live set or to give to a history entry.
    QUuid showCard(int width)
    {
        coordinator->finish(sized(width), CaptureMode::area, 1, 1.0);
        coordinator->waitForBackgroundWork();
        return quickAccess.presented.back().result.id;
    }

    int lastPresentedWidth() const { return quickAccess.presented.back().result.image.width(); }

    // Reopens and waits until stored annotations, if any, have been read.
    void reopenAndWait()
    {
        coordinator->reopenClosedCapture();
        // A failed ASSERT here leaves only this helper; the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return !coordinator->isReopening(); }, 30000));
    }

    // Declared before the coordinator and therefore destroyed after it, so the folder is there as
    // long as the coordinator is.
    QTemporaryDir dir;
    std::optional<DisplayId> display = 7;
    std::unique_ptr<CaptureCoordinator> coordinator;
};

} // namespace

TEST_F(ReopenTest, WalksBackThroughClosedCardsNewestFirstSkippingLiveOnes)
{
    showCard(1);
    showCard(2);
    const QUuid third = showCard(3);
    // With the third card open, the walk skips width 3 and arrives at width 2.
    quickAccess.live = {third};
    const std::size_t before = quickAccess.presented.size();
    coordinator->reopenClosedCapture();
    EXPECT_EQ(lastPresentedWidth(), 2);
    // The fake does not mark a presented card as live by itself. Without this line the next call
    // would bring back width 2 again instead of going on to width 1.
    quickAccess.live.insert(quickAccess.presented.back().result.id);
    coordinator->reopenClosedCapture();
    EXPECT_EQ(lastPresentedWidth(), 1);
    EXPECT_EQ(quickAccess.presented.size(), before + 2);
    EXPECT_EQ(coordinator->reopenable().size(), 3u) << "reopening keeps the records";
}

TEST_F(ReopenTest, EditedRecordComesBackWithItsAnnotations)
{
    const QUuid id = showCard(10);
    const QJsonArray marks{QJsonObject{{"kind", "arrow"}}};
    // The edited image is 11 wide and the base is 10 wide and blue, so the checks can tell whether
    // the two were swapped on the way through the record.
    coordinator->noteEdit(id, sized(11), sized(10, Qt::blue), marks, QStringLiteral("/tmp/x.png"));
    coordinator->reopenClosedCapture();
    const auto& p = quickAccess.presented.back();
    EXPECT_EQ(p.result.image.width(), 11);
    ASSERT_TRUE(p.baseResult);
    EXPECT_EQ(p.baseResult->image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(p.annotations, marks);
    EXPECT_EQ(p.savedFile, QStringLiteral("/tmp/x.png"));
    EXPECT_FALSE(p.didCopyToClipboard);
}

TEST_F(ReopenTest, RecordWithoutMarksTakesThemFromTheHistoryWhenReadable)
{
    const QUuid id = showCard(10);
    // Carries the id of the remembered card, which is what ties the stored marks to it.
    HistoryEntry e{id, QDateTime::currentDateTime(), "area", 1.0, std::nullopt, std::nullopt};
    history.list.push_back(e);
    // The remembered picture is 10 wide and the history's 12, so the width shows which source was
    // used: 12 when the marks could be read, 10 when the file was refused.
    history.full[id] = sized(12);
    history.base[id] = sized(10, Qt::green);
    writeAnnotations(id, R"([{"kind":"rectangle","points":[[0,0],[10,10]],"colorHex":"#FF3B30","lineWidth":2},
                             {"kind":"no such kind"}])");
    reopenAndWait();
    const auto& p = quickAccess.presented.back();
    EXPECT_EQ(p.result.image.width(), 12);
    ASSERT_TRUE(p.baseResult);
    EXPECT_EQ(p.annotations.size(), 1) << "the bad record is skipped, the good one kept";

    writeAnnotations(id, "{ not json");
    reopenAndWait();
    EXPECT_EQ(quickAccess.presented.back().result.image.width(), 10) << "presented as remembered";
    EXPECT_TRUE(quickAccess.presented.back().annotations.isEmpty());
    // The count covers both reopens, so the single unknown record in the first file raised no
    // toast; only the file that failed as a whole did.
    ASSERT_EQ(toasts.shown.size(), 1u) << "a file that does not decode is refused, and said";
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("Annotations could not be restored"));
    EXPECT_TRUE(toasts.shown[0].detail.value_or(QString()).startsWith(QStringLiteral("It is damaged or incomplete.")));
}

TEST_F(ReopenTest, AnAnnotationsFileThatCannotBeUsedIsSaidAndTheCaptureComesBackFlat)
{
    // The first case uses 1e308, which still fits a double and so parses as a number, but lies far
    // outside a picture 10 pixels wide. The other two put a named pipe where the file should be,
    // once for a remembered card and once for a capture known to the history alone.
    const struct {
        const char* name;
        bool remembered; // as a closed card, else from the history alone
        bool pipe;
        QByteArray json;
        QString refusal;
    } cases[] = {
        {"a remembered card, marks beyond the picture", true, false,
         R"([{"kind":"arrow","points":[[0,0],[1e308,1e308]],"colorHex":"#FF3B30","lineWidth":2}])",
         QStringLiteral("An annotation in it reaches far beyond the picture.")},
        {"a remembered card, a pipe in the file's place", true, true, {}, QStringLiteral("It is not a regular file.")},
        {"a history capture, a pipe in the file's place", false, true, {}, QStringLiteral("It is not a regular file.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history.list.clear();
        toasts.shown.clear();
        const QUuid id = c.remembered ? showCard(10) : addEntry(31).id;
        // addEntry() has already put its capture into the history; a card shown through the
        // coordinator has to be added by hand under the same id.
        if (c.remembered) {
            history.list.push_back({id, QDateTime::currentDateTime(), "area", 1.0, std::nullopt, std::nullopt});
            history.full[id] = sized(12);
        }
        // The base image is available in every case, so its absence from the card below is due to
        // the refused annotations and not to a missing picture.
        history.base[id] = sized(10, Qt::green);
        const QString file = QDir(dir.path()).filePath(id.toString(QUuid::WithoutBraces).toUpper() + "_annotations.json");
        // Nothing opens the other end of the pipe. A plain blocking open for reading would wait
        // for a writer without end, and reopenAndWait() would run into its time limit.
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            writeAnnotations(id, c.json);
        // Counted after showCard(), which presents a card of its own.
        const std::size_t before = quickAccess.presented.size();
        reopenAndWait();
        ASSERT_EQ(quickAccess.presented.size(), before + 1) << "the capture still comes back";
        const auto& p = quickAccess.presented.back();
        EXPECT_EQ(p.result.id, id);
        EXPECT_FALSE(p.baseResult);
        EXPECT_TRUE(p.annotations.isEmpty());
        ASSERT_EQ(toasts.shown.size(), 1u);
        EXPECT_EQ(toasts.shown[0].message, QStringLiteral("Annotations could not be restored"));
        EXPECT_TRUE(toasts.shown[0].detail.value_or(QString()).startsWith(c.refusal)) << qPrintable(toasts.shown[0].detail.value_or(QString()));
        // Marks this capture as open so that the next round's walk passes it. Otherwise the third
        // case would find a remembered card before it came to the history.
        quickAccess.live.insert(id);
    }
}

TEST_F(ReopenTest, PressesWhileStoredMarksAreReadWalkOnBackAsTheyWouldHave)
{
    // Cards that are live once presented, as the preview controller's are.
    struct LiveCards : FakeQuickAccess {
        QUuid present(const Presentation& p) override
        {
            live.insert(p.result.id);
            return FakeQuickAccess::present(p);
        }
    } cards;
    // A coordinator gets its services when it is constructed, so using other cards takes a new one
    // in place of the one from SetUp().
    CaptureCoordinator::Services s = services(nullptr, &Platform::services().get<Platform::DefaultsStore>());
    s.quickAccess = &cards;
    s.displayUnderPointer = [this] { return display; };
    coordinator = std::make_unique<CaptureCoordinator>(s);
    const auto show = [&](int width) {
        coordinator->finish(sized(width), CaptureMode::area, 1, 1.0);
        coordinator->waitForBackgroundWork();
        return cards.presented.back().result.id;
    };
    show(1);
    const QUuid second = show(2);
    // Closes both cards at once; from here on a card is live only if reopening has presented it.
    cards.live.clear();
    // Only the second capture has stored marks. Its reopening has to read a file, and the second
    // press below comes before that is through.
    history.list.push_back({second, QDateTime::currentDateTime(), "area", 1.0, std::nullopt, std::nullopt});
    history.full[second] = sized(12);
    history.base[second] = sized(2, Qt::green);
    writeAnnotations(second, R"([{"kind":"rectangle","points":[[0,0],[1,1]],"colorHex":"#FF3B30","lineWidth":2}])");

    const std::size_t before = cards.presented.size();
    coordinator->reopenClosedCapture();
    coordinator->reopenClosedCapture(); // before the first is through
    // Both conditions count: two new cards show that neither press was lost, and the idle state
    // shows that no reading is still under way.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !coordinator->isReopening() && cards.presented.size() == before + 2; }, 30000));
    // 12 is the history's picture; the remembered one was 2 wide.
    EXPECT_EQ(cards.presented[before].result.image.width(), 12) << "the newest, with its stored marks";
    EXPECT_EQ(cards.presented[before].annotations.size(), 1);
    EXPECT_EQ(cards.presented[before + 1].result.image.width(), 1) << "then the one before it";
}

TEST_F(ReopenTest, FallsBackToTheHistory)
{
    QTemporaryDir saved;
    const QString savedFile = saved.filePath("kept.png");
    // Opening for writing is enough to create the file, and the temporary object closes it at
    // once. It stays empty, because what counts is that it exists.
    QFile(savedFile).open(QIODevice::WriteOnly);
    const HistoryEntry live = addEntry(30);
    history.list.push_back({QUuid::createUuid(), {}, "area", 1, std::nullopt, std::nullopt}); // no image: skipped
    // An unknown mode name is read as the area mode, so an odd entry can still be reopened.
    const HistoryEntry wanted = addEntry(31, "bogusMode", savedFile);
    quickAccess.live = {live.id};
    coordinator->reopenClosedCapture();
    const auto& p = quickAccess.presented.back();
    EXPECT_EQ(p.result.id, wanted.id);
    EXPECT_EQ(p.result.mode, CaptureMode::area);
    EXPECT_FALSE(p.result.displayID);
    EXPECT_EQ(p.result.pixelScale, 2.0);
    EXPECT_EQ(p.savedFile, savedFile);
    // The screen comes from the display under the pointer at reopening, since the history entry
    // gives none.
    EXPECT_EQ(p.display, DisplayId(7));

    QFile::remove(savedFile);
    // Swaps which of the two is open, so the next call has to pass the capture just shown and find
    // the other.
    quickAccess.live.insert(wanted.id);
    quickAccess.live.remove(live.id);
    coordinator->reopenClosedCapture();
    EXPECT_EQ(quickAccess.presented.back().result.id, live.id);
    EXPECT_FALSE(quickAccess.presented.back().savedFile);
}

TEST_F(ReopenTest, NothingToReopenSaysSo)
{
    coordinator->reopenClosedCapture();
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("No closed captures to reopen"));
    EXPECT_EQ(toasts.shown[0].icon, QStringLiteral("clock.arrow.circlepath"));
    EXPECT_TRUE(quickAccess.presented.empty());
}

TEST_F(ReopenTest, NoScreenShowsNoRememberedCaptureAndNoMessage)
{
    showCard(5);
    // There is a capture to reopen but no screen to put it on. That differs from having nothing to
    // reopen, so the toast of that case must stay away.
    display.reset();
    const std::size_t before = quickAccess.presented.size();
    coordinator->reopenClosedCapture();
    EXPECT_EQ(quickAccess.presented.size(), before);
    EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(ReopenTest, RememberedCapturesKeepOnlyTheirEncodingAndComeBackFromIt)
{
    // Atomic because the encoder may be called on a background thread while the test reads the
    // count.
    std::atomic<int> encodings = 0;
    int settles = 0;
    CaptureCoordinator::Services s = services(nullptr, &Platform::services().get<Platform::DefaultsStore>());
    s.displayUnderPointer = [this] { return display; };
    // Counts the calls but encodes for real, so the bytes can be decoded again and compared with
    // the original pixels.
    s.encodePNG = [&encodings](const QImage& image) {
        ++encodings;
        return ImageExtensions::encoded(image, ImageFormat::png, 1.0);
    };
    s.captureSettled = [&settles] { ++settles; };
    coordinator = std::make_unique<CaptureCoordinator>(s);
    auto settle = [this] {
        coordinator->waitForBackgroundWork();
        // Finished work may be delivered through the event loop and may queue more in turn, so a
        // few passes are made instead of one.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // No two pixels are alike: red steps by 6 with x up to 234, and green by 8 with y up to 232. A
    // picture that was shifted, scaled or mixed up on the way could not compare equal.
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));

    // Its card still shows it, and keeps the same bytes: the record keeps nothing more.
    const int settlesBefore = settles;
    coordinator->finish(picture, CaptureMode::area, 1, 1.0);
    const QUuid id = quickAccess.presented.back().result.id;
    quickAccess.live.insert(id);
    settle();
    ASSERT_EQ(coordinator->reopenable().size(), 1u);
    EXPECT_TRUE(coordinator->reopenable().back().result.image.isNull()) << "open cards' records keep bytes too";
    EXPECT_TRUE(coordinator->reopenable().back().png);
    EXPECT_GT(settles, settlesBefore) << "dropped pixels let freed memory go back";
    EXPECT_EQ(encodings, 1);

    quickAccess.live.clear();
    coordinator->reopenClosedCapture();
    const auto& reopened = quickAccess.presented.back();
    EXPECT_EQ(reopened.result.id, id);
    // PNG loses nothing, so the picture decoded from the record has to match the original exactly.
    EXPECT_EQ(reopened.result.image, picture);
    ASSERT_TRUE(reopened.sharedPNG) << "the card takes the record's bytes, not an encoding of its own";
    EXPECT_TRUE(QFuture<std::optional<QByteArray>>(*reopened.sharedPNG).result());
    EXPECT_TRUE(coordinator->reopenable().back().result.image.isNull()) << "the pixels handed out are not kept";

    // An annotated edit: the base is the capture as it came and keeps its encoding; only the
    // flattened image is encoded.
    QImage edited = picture.copy();
    edited.fill(Qt::magenta);
    const QJsonArray marks{QJsonObject{{"kind", "arrow"}}};
    // The base handed in is the picture that came out of the record, which lets the record go on
    // using the bytes it has. It is read here, before the next reopening adds to the list that
    // this reference points into.
    coordinator->noteEdit(id, edited, reopened.result.image, marks, std::nullopt);
    settle();
    // One encoding for the capture and one for the flattened edit; a count of 3 would mean the
    // base had been encoded a second time.
    EXPECT_EQ(encodings, 2);
    const auto& record = coordinator->reopenable().back();
    EXPECT_TRUE(record.result.image.isNull());
    ASSERT_TRUE(record.baseResult);
    EXPECT_TRUE(record.baseResult->image.isNull());

    // The live set is still empty, so the same capture counts as closed and is brought back once
    // more.
    coordinator->reopenClosedCapture();
    const auto& p = quickAccess.presented.back();
    EXPECT_EQ(p.result.image, edited);
    ASSERT_TRUE(p.baseResult);
    EXPECT_EQ(p.baseResult->image, picture);
    EXPECT_EQ(p.annotations, marks);
}

TEST_F(ReopenTest, ACaptureTheHistoryHoldsKeepsNothingAndComesBackFromTheHistory)
{
    CaptureCoordinator::Services s = services(nullptr, &Platform::services().get<Platform::DefaultsStore>());
    s.displayUnderPointer = [this] { return display; };
    s.encodePNG = [](const QImage& image) { return ImageExtensions::encoded(image, ImageFormat::png, 1.0); };
    coordinator = std::make_unique<CaptureCoordinator>(s);
    coordinator->finish(sized(20, Qt::green), CaptureMode::fullScreen, 1, 1.0);
    coordinator->waitForBackgroundWork();
    // Lets the finished encoding reach the record before its contents are checked.
    QCoreApplication::processEvents();
    const QUuid id = quickAccess.presented.back().result.id;

    // The history's write lands later.
    coordinator->releaseRememberedPixels();
    EXPECT_TRUE(coordinator->reopenable().back().png) << "bytes until the history holds it";
    // Same id as the remembered capture: once the history lists it and has its image, the release
    // below may drop the bytes as well as the pixels.
    history.list.push_back({id, QDateTime::currentDateTime(), "fullScreen", 1.0, std::nullopt, std::nullopt});
    history.full[id] = sized(20, Qt::green);
    coordinator->releaseRememberedPixels();
    EXPECT_TRUE(coordinator->reopenable().back().result.image.isNull());
    EXPECT_FALSE(coordinator->reopenable().back().png);

    coordinator->reopenClosedCapture();
    EXPECT_EQ(quickAccess.presented.back().result.id, id);
    EXPECT_EQ(quickAccess.presented.back().result.image.pixelColor(0, 0), QColor(Qt::green));

    // Gone from the history too: nothing comes back, and the toast says so.
    coordinator->releaseRememberedPixels();
    // The release comes first, while the history still holds the capture, so the record keeps no
    // bytes. After the clearing there is no source left to reopen from.
    history.list.clear();
    history.full.clear();
    const std::size_t shown = quickAccess.presented.size();
    coordinator->reopenClosedCapture();
    EXPECT_EQ(quickAccess.presented.size(), shown);
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("No closed captures to reopen"));
}
