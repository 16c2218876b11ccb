/*
 * Checks the wording of a date relative to a second date passed in, so the system clock plays no
 * part. Units are cut, not rounded: 330 seconds back reads "5 minutes ago", and 20 days back "2
 * weeks ago".
 */
#include "Utilities/RelativeDateText.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativeDateText, SpellsTheUnitOutInThePastAndTheFuture)
{
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {-20, "now"},
        {-60, "1 minute ago"},
        {-5 * 60 - 30, "5 minutes ago"},
        {-3600, "1 hour ago"},
        {-3 * 3600, "3 hours ago"},
        {-24 * 3600, "yesterday"},
        {-3 * 24 * 3600, "3 days ago"},
        {-8 * 24 * 3600, "last week"},
        {-20 * 24 * 3600, "2 weeks ago"},
        {-61 * 24 * 3600, "2 months ago"},
        {-400 * 24 * 3600, "1 year ago"},
        {5 * 60, "in 5 minutes"},
        {24 * 3600, "tomorrow"},
        {2 * 24 * 3600, "in 2 days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelativeDateText::named(now.addSecs(c.seconds), now), QString::fromLatin1(c.text)) << c.seconds;
}

} // namespace
