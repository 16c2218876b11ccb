/*
 * Checks two settings of the preview: the corner it sits in, split into a top and a left flag, and
 * how long it stays, stored as one double. Negative stored numbers mean until dismissed, zero and
 * above are seconds, and NaN falls back to five seconds. These rules belong to fromStored;
 * seconds() does not apply them, so seconds(-1) and untilDismissed() remain different values.
 */
#include "Models/PreviewDuration.h"
#include "Models/PreviewPosition.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PreviewPosition, TopAndLeft)
{
    const struct {
        PreviewPosition position;
        bool top;
        bool left;
    } cases[] = {
        {PreviewPosition::bottomLeft, false, true},
        {PreviewPosition::bottomRight, false, false},
        {PreviewPosition::topLeft, true, true},
        {PreviewPosition::topRight, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTop(c.position), c.top) << qPrintable(rawValue(c.position));
        EXPECT_EQ(isLeft(c.position), c.left) << qPrintable(rawValue(c.position));
    }
}

TEST(PreviewDuration, StoredNumberRule)
{
    // The boundary lies exactly at zero: -0.001 already means until dismissed, while -0.0 is not
    // less than zero and so counts as zero seconds.
    const struct {
        double stored;
        bool untilDismissed;
    } cases[] = {
        {-1, true},
        {-0.001, true},
        {-std::numeric_limits<double>::infinity(), true},
        {-1e9, true},
        {0, false},
        {-0.0, false},
        {0.5, false},
        {5, false},
    };
    for (const auto& c : cases) {
        const PreviewDuration duration = PreviewDuration::fromStored(c.stored);
        EXPECT_EQ(duration.isUntilDismissed(), c.untilDismissed) << c.stored;
        if (c.untilDismissed) {
            // Different negatives read as equal durations, so -1 and -1e9 cannot be told apart
            // afterwards. The stored value is checked for its sign alone, which is what makes it
            // read back the same.
            EXPECT_EQ(duration, PreviewDuration::untilDismissed()) << c.stored;
            EXPECT_LT(duration.storedValue(), 0) << c.stored;
        } else {
            EXPECT_EQ(duration, PreviewDuration::seconds(c.stored)) << c.stored;
            EXPECT_EQ(duration.storedValue(), c.stored);
        }
        // What is stored reads back as the same duration.
        EXPECT_EQ(PreviewDuration::fromStored(duration.storedValue()), duration) << c.stored;
    }
}

TEST(PreviewDuration, AStoredNumberThatIsNotANumberReadsAsTheDefault)
{
    // NaN compares false with everything, so a plain check for a number below zero would let it
    // through as a count of seconds.
    const PreviewDuration duration = PreviewDuration::fromStored(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(duration, PreviewDuration::seconds(5)) << "the registered five seconds";
    EXPECT_EQ(duration.storedValue(), 5);
}

TEST(PreviewDuration, Equality)
{
    // Equality takes in the kind of duration as well as its number, which the rows with seconds of
    // 0 and -1 show against until, the last of them with the sides swapped.
    const auto until = PreviewDuration::untilDismissed();
    const struct {
        const char* name;
        PreviewDuration a;
        PreviewDuration b;
        bool equal;
    } cases[] = {
        {"until, until", until, until, true},
        {"same seconds", PreviewDuration::seconds(5), PreviewDuration::seconds(5), true},
        {"other seconds", PreviewDuration::seconds(5), PreviewDuration::seconds(3), false},
        {"zero seconds, until", PreviewDuration::seconds(0), until, false},
        {"seconds of -1, until", PreviewDuration::seconds(-1), until, false},
        {"until, seconds of -1", until, PreviewDuration::seconds(-1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}
