/*
 * Drives CaptureTrace with a hand-set clock and a sink that appends to a list, so elapsed times
 * and output can be checked exactly. The trace is process-wide state, so the fixture resets it
 * before and after each test. A test sets the switch, calls begin() for a press, moves the clock
 * and then marks stages.
 */
#include "Capture/CaptureTrace.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class CaptureTraceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because the switch reading is kept for the process; without it a
        // test would inherit the reading of an earlier one.
        CaptureTrace::resetForTesting();
        CaptureTrace::setClockForTesting([this] { return now; });
        CaptureTrace::setSinkForTesting([this](const QString& line) { lines.append(line); });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they must be replaced before it is destroyed.
        CaptureTrace::setClockForTesting({});
        CaptureTrace::setSinkForTesting({});
        CaptureTrace::resetForTesting();
    }
    void setSwitch(bool on) { Platform::services().get<Platform::DefaultsStore>().set("traceCapture", on); }
    void markCounting(const QString& text)
    {
        CaptureTrace::mark([&] {
            // Counts how often the text is built, which shows that a silent trace skips the
            // callback as well as the output.
            ++built;
            return text;
        });
    }

    // In nanoseconds: adding 5'040'000 gives 5.0ms in the output.
    quint64 now = 1'000'000'000;
    QStringList lines;
    int built = 0;
};

} // namespace

TEST_F(CaptureTraceTest, FormatsElapsedMillisecondsInANineCharacterPrefix)
{
    // The number is padded on the left to eight characters; 1234567.0 needs nine and widens the
    // line instead of being cut.
    const struct {
        double ms;
        const char* line;
    } cases[] = {
        {812.34, "   812.3ms  stage"},
        {5.04, "     5.0ms  stage"},
        {0, "     0.0ms  stage"},
        {1234567.0, "1234567.0ms  stage"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureTrace::formatLine(c.ms, "stage"), QString::fromUtf8(c.line)) << c.ms;
}

TEST_F(CaptureTraceTest, LogsNothingWhileTheSwitchIsOff)
{
    CaptureTrace::begin();
    markCounting("t1 coordinator entry (area)");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(built, 0);

    // The reset makes the stored false be read afresh instead of reusing the reading from the
    // first half.
    setSwitch(false);
    CaptureTrace::resetForTesting();
    CaptureTrace::begin();
    markCounting("t1 coordinator entry (area)");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(built, 0);
}

TEST_F(CaptureTraceTest, TimesEveryStageFromTheLastPress)
{
    setSwitch(true);
    markCounting("before any press");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(built, 0);

    CaptureTrace::begin();
    now += 5'040'000;
    markCounting("t1 coordinator entry (area)");
    // The total is now 5.04 + 807.3 = 812.34 ms: marks count from the press, not from the previous
    // mark.
    now += 807'300'000;
    markCounting("shutter (pop)");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8("──── t0 press"));
    EXPECT_EQ(lines[1], "     5.0ms  t1 coordinator entry (area)");
    EXPECT_EQ(lines[2], "   812.3ms  shutter (pop)");

    // A later press restarts the clock; later marks (a menu capture, say) count from it.
    CaptureTrace::begin();
    now += 2'000'000;
    markCounting("t1 coordinator entry (fullScreen)");
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[4], "     2.0ms  t1 coordinator entry (fullScreen)");
}

TEST_F(CaptureTraceTest, ReadsTheSwitchOncePerProcess)
{
    setSwitch(false);
    CaptureTrace::begin();
    setSwitch(true);
    // This press still uses the false read by the first one.
    CaptureTrace::begin();
    markCounting("stage");
    EXPECT_TRUE(lines.isEmpty());

    CaptureTrace::resetForTesting();
    CaptureTrace::begin();
    setSwitch(false);
    markCounting("stage");
    // The press line and the stage: switching off after begin() has read true changes nothing.
    EXPECT_EQ(lines.size(), 2);
}
