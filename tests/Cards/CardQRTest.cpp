// When a card's image is searched for QR codes, and which search may store what it found.

#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QPainter>
#include <QPromise>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cmath>

namespace {

// The fixture's tests build their timelines by hand: show a card, move the clock, then compare the
// passes the rig recorded and the payloads the card holds.
struct CardQRTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        CardRig::setDuration(-1); // until dismissed: nothing closes while the clock runs
        // The base class builds the controller here, so both settings above are already in place
        // when it starts.
        CardControllerTest::SetUp();
    }
    // Lets the detector's answers in: they come on the next turn.
    static void settle() { TestSupport::runTurns(); }
    // The clock starts a pass, but its answer travels through a future. Without the turns that
    // follow, a check right after would still see the payloads from before the pass.
    void advance(double seconds)
    {
        rig.clock->advance(seconds);
        settle();
    }
    // Times are rounded to hundredths so that sums of doubles compare equal to the literals:
    // 1.0999999 becomes 1.1. They are plain clock times, equal to the card's age only when it was
    // shown at clock zero.
    std::vector<std::pair<bool, double>> passes() const
    {
        std::vector<std::pair<bool, double>> p;
        for (const auto& pass : rig.qrPasses)
            p.emplace_back(pass.fullPass, std::round(pass.at * 100) / 100);
        return p;
    }
};

TEST_F(CardQRTest, TheWholeImageFirstThenTilesWhenThatFoundNothing)
{
    struct Case {
        const char* what;
        bool wholeFinds, tilesFind;
        std::vector<std::pair<bool, double>> passes; // (whole image, seconds after the card showed)
        QStringList payloads;
    } cases[] = {
        {"found in the whole image", true, true, {{true, 0.65}}, {"whole"}},
        {"found only in tiles", false, true, {{true, 0.65}, {false, 1.45}}, {"tile"}},
        {"no code", false, false, {{true, 0.65}, {false, 1.45}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old controller goes before its clock is swapped. A new clock starts at zero again,
        // so the table's seconds can be compared with the stamps directly.
        controller.reset();
        rig.clock = std::make_shared<ManualScheduler>();
        rig.qrPasses.clear();
        rig.qrFinds = [&c](const QImage&, bool whole) {
            if (whole)
                return c.wholeFinds ? QStringList{"whole"} : QStringList();
            return c.tilesFind ? QStringList{"tile"} : QStringList();
        };
        controller = std::make_unique<QuickAccessController>(rig.environment());
        const QUuid id = show();
        advance(0.65); // each pass is stamped with the clock's time when it ran
        // Codes found in tiles must not be there yet: in the second row the card is still empty at
        // this point.
        EXPECT_EQ(card(id)->qrPayloads, c.wholeFinds ? c.payloads : QStringList()) << "after the first pass";
        // The clock now stands at 1.65, past the tile pass due at 0.65 + 0.8 = 1.45.
        advance(1);
        EXPECT_EQ(passes(), c.passes);
        EXPECT_EQ(card(id)->qrPayloads, c.payloads);
        advance(5);
        EXPECT_EQ(rig.qrPasses.size(), c.passes.size()) << "no more passes";
    }
}

// The expected times fit a check repeated every 0.15 seconds: 0.65 + 3 × 0.15 = 1.1 is the first
// after the capture ends at 1.0, and 14 × 0.15 = 2.1 is the first wait of at least two seconds.
TEST_F(CardQRTest, ARunningCaptureHoldsTheSearchBackForAtMostTwoSeconds)
{
    rig.capturing = true;
    const QUuid ended = show();
    advance(1.0);
    EXPECT_TRUE(rig.qrPasses.empty());
    rig.capturing = false;
    advance(0.2);
    EXPECT_EQ(passes(), (std::vector<std::pair<bool, double>>{{true, 1.1}})) << "at the next check after the capture";
    // The first search found nothing, so a tile pass would still follow. Removing the card keeps
    // that pass out of the counts below.
    controller->remove(ended);

    rig.qrPasses.clear();
    rig.capturing = true;
    // The clock already stands at 1.2 here, so the second card's pass is measured from its own
    // start.
    const double start = rig.clock->now();
    show();
    // Stops 0.05 seconds short of the pass expected at 2.75; the next step of 0.1 crosses it.
    advance(2.7);
    EXPECT_TRUE(rig.qrPasses.empty());
    advance(0.1);
    ASSERT_EQ(rig.qrPasses.size(), 1u);
    EXPECT_NEAR(rig.qrPasses[0].at - start, 0.65 + 2.1, 1e-6) << "a capture that goes on does not hold it back for good";
}

TEST_F(CardQRTest, ACardClosedBeforeAPassIsNotSearched)
{
    const QUuid id = show();
    controller->remove(id);
    // Long enough for both passes, which would have come at 0.65 and 1.45.
    advance(3);
    EXPECT_TRUE(rig.qrPasses.empty());
}

// The first search is kept open while the card gets a new image, and answers last. The run without
// a new code matters too: an empty later result must still keep the old codes out.
TEST_F(CardQRTest, AnEarlierSlowerSearchNeverStoresItsCodesAfterALaterOne)
{
    for (const bool laterFinds : {true, false}) {
        SCOPED_TRACE(laterFinds ? "the new image has a code" : "the new image has none");
        QPromise<QStringList> slow;
        slow.start();
        int calls = 0;
        CardEnvironment env = rig.environment();
        env.detectQRCodes = [&](const QImage&, bool, bool) {
            // The first call is the first image's whole pass. Later calls, whole or tiles, belong
            // to the new image and are answered at once.
            if (++calls == 1)
                return slow.future();
            return QtFuture::makeReadyFuture(laterFinds ? QStringList{"new"} : QStringList());
        };
        controller = std::make_unique<QuickAccessController>(env);
        const QUuid id = show();
        advance(0.7); // the first image's search is under way
        CaptureResult other = rig.capture(Qt::green);
        // A fresh capture has its own id; it takes the card's so that the upgrade concerns the
        // same card.
        other.id = id;
        controller->upgradeCardImage(id, other, std::nullopt);
        advance(3);
        EXPECT_EQ(card(id)->qrPayloads, laterFinds ? QStringList{"new"} : QStringList());
        slow.addResult(QStringList{"old"});
        slow.finish();
        settle();
        EXPECT_EQ(card(id)->qrPayloads, laterFinds ? QStringList{"new"} : QStringList())
            << "only codes of the image the card shows";
        // The detector refers to locals of this loop body, so the controller has to go before they
        // do.
        controller.reset();
    }
}

// A QR code of `payload`, four pixels a module, on a white page with a quiet zone.
QImage qrCapture(const std::string& payload)
{
    // No margin and a requested size of 0 × 0 give one matrix cell per module; the loop below does
    // the enlarging. Module (2, 3) lands at pixel (108, 92), and up to 80 rows fit below the top
    // offset.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(payload, 0, 0);
    constexpr int module = 4;
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.fillRect(100 + x * module, 80 + y * module, module, module, Qt::black);
        }
    }
    return image;
}

TEST_F(CardQRTest, TheDetectorFindsAGeneratedCodeOnACard)
{
    CardEnvironment env = rig.environment();
    env.detectQRCodes = CardEnvironment::system().detectQRCodes;
    controller = std::make_unique<QuickAccessController>(env);
    CaptureResult r = rig.capture();
    r.image = qrCapture("https://example.org/morvex?card=1");
    const QUuid id = show(r);
    rig.clock->advance(0.65);
    // The system's detector works in real time, not on the manual clock, so the test waits for its
    // answer instead of running a fixed number of turns.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !card(id)->qrPayloads.isEmpty(); }));
    EXPECT_EQ(card(id)->qrPayloads, QStringList{"https://example.org/morvex?card=1"});
}

} // namespace
