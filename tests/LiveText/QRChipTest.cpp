/*
 * Checks three parts of the text overlay through plain calls, without building the widget: the
 * short form of a QR payload, the chip laid out over a code's box, and the counting of repeated
 * presses. The first feeds the second, since a labelled chip shows the shortened link and takes
 * its width from it. Sizes that depend on text are worked out from the chip's own font, so the
 * expectations hold for whatever font the platform supplies.
 */
#include "OCR/LiveText/ClickCounter.h"
#include "OCR/LiveText/LiveTextOverlayView.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

using Platform::Rect;

TEST(LiveTextDisplayLink, LinksLoseTheirSchemeAndWwwOtherPayloadsStayAsTheyAre)
{
    const struct {
        const char* payload;
        const char* shown;
    } cases[] = {
        {"https://www.example.com/", "example.com"},
        {"http://example.com", "example.com"},
        {"HTTPS://shop.example.com/a/b?x=1&y=2#top", "shop.example.com/a/b?x=1&y=2#top"},
        {"https://example.com/?q=", "example.com/?q="},
        {"https://example.com/#part", "example.com#part"},
        {"https://example.com/caf%C3%A9", "example.com/caf\u00e9"},
        {"ftp://example.com/file", "ftp://example.com/file"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"https://", "https://"},
        {"https://exa mple.com/", "https://exa mple.com/"},
        {"WIFI:S:home;T:WPA;P:secret;;", "WIFI:S:home;T:WPA;P:secret;;"},
        {"just some text", "just some text"},
    };
    // Both columns go through fromUtf8 because the decoded %C3%A9 is a non-ASCII character in a
    // narrow literal.
    for (const auto& c : cases)
        EXPECT_EQ(LiveTextOverlayView::displayLink(QString::fromUtf8(c.payload)), QString::fromUtf8(c.shown)) << c.payload;
}

OCR::TextFragment qr(const QString& payload, Rect box)
{
    OCR::TextFragment f;
    f.text = payload;
    f.box = box;
    f.isQRCode = true;
    return f;
}

TEST(LiveTextQRChips, TheBoxSizeDecidesBetweenNoChipAnIconAndALabelledChip)
{
    // A plain fragment between the codes, large enough for a chip, shows that lineIndex counts all
    // fragments: the second chip has index 2, not 1.
    OCR::TextFragment text;
    text.text = QStringLiteral("not a code");
    text.box = Rect(0, 0, 200, 200);
    const QString longLink = QStringLiteral("https://example.com/a/very/long/path/that/cannot/fit/in/the/chip");
    const auto chips = LiveTextOverlayView::layoutQRChips({qr("small", {10, 10, 20, 20}), text, qr("icon", {100, 100, 50, 50}),
                                                          qr(longLink, {300, 100, 100, 100}),
                                                          qr(QStringLiteral("https://www.x.io/"), {300, 300, 200, 80})});
    ASSERT_EQ(chips.size(), 4u) << "one per QR fragment, in order";
    EXPECT_EQ(chips[0].lineIndex, 0);
    EXPECT_FALSE(chips[0].layout) << "20 × 20: only the tinted box";

    EXPECT_EQ(chips[1].lineIndex, 2);
    ASSERT_TRUE(chips[1].layout);
    EXPECT_TRUE(chips[1].layout->iconOnly);
    // The 26-point chip is centred in the 50-point box, 100 + (50 − 26) / 2 = 112, and the
    // 18-point button sits 4 points inside it.
    EXPECT_EQ(chips[1].layout->chip, Rect(112, 112, 26, 26));
    EXPECT_EQ(chips[1].layout->copyButton, Rect(116, 116, 18, 18));
    EXPECT_TRUE(chips[1].layout->displayText.isEmpty());

    const QFontMetricsF metrics(QRChip::chipFont());
    const double lh = metrics.ascent() + metrics.descent() + metrics.leading();
    ASSERT_TRUE(chips[2].layout);
    EXPECT_FALSE(chips[2].layout->iconOnly);
    EXPECT_EQ(chips[2].layout->chip.width(), 100) << "a long payload fills the box and is cut";
    // 100 less 38 points of fixed space leaves 62 for the text; the short link below adds the same
    // 38 to its text width.
    EXPECT_EQ(chips[2].layout->textRect.width(), 62);
    EXPECT_DOUBLE_EQ(chips[2].layout->chip.height(), std::min(100.0, lh + 10));
    EXPECT_DOUBLE_EQ(chips[2].layout->copyButton.minX(), chips[2].layout->chip.maxX() - 23);

    ASSERT_TRUE(chips[3].layout);
    EXPECT_EQ(chips[3].layout->displayText, "x.io");
    const double tw = metrics.horizontalAdvance(QStringLiteral("x.io"));
    EXPECT_NEAR(chips[3].layout->chip.width(), tw + 38, 1e-9);
    EXPECT_NEAR(chips[3].layout->chip.midX(), 400, 1e-9) << "centred on the box";
    EXPECT_NEAR(chips[3].layout->textRect.minX(), chips[3].layout->chip.minX() + 9, 1e-9);
}

TEST(LiveTextClickCounter, PressesNearInTimeAndPlaceCountUp)
{
    const struct {
        const char* what;
        std::vector<std::pair<qint64, QPointF>> presses;
        int count;
    } cases[] = {
        {"one", {{1000, {10, 10}}}, 1},
        {"double", {{1000, {10, 10}}, {1200, {11, 10}}}, 2},
        {"triple", {{1000, {10, 10}}, {1200, {10, 10}}, {1400, {10, 11}}}, 3},
        {"fourth", {{1000, {10, 10}}, {1200, {10, 10}}, {1400, {10, 10}}, {1600, {10, 10}}}, 4},
        {"too slow", {{1000, {10, 10}}, {1501, {10, 10}}}, 1},
        {"at the interval", {{1000, {10, 10}}, {1500, {10, 10}}}, 2},
        {"too far", {{1000, {10, 10}}, {1100, {20, 10}}}, 1},
        {"slow third starts again", {{1000, {10, 10}}, {1200, {10, 10}}, {1800, {10, 10}}}, 1},
        {"clock went back", {{1000, {10, 10}}, {900, {10, 10}}}, 1},
    };
    // A new counter for each case, allowing 500 ms and 5 points between presses. The gap runs from
    // the previous press, not the first: "fourth" spans 600 ms in steps of 200 and still counts 4,
    // while the 600 ms pause in "slow third" starts again at 1.
    for (const auto& c : cases) {
        ClickCounter counter(500, 5);
        int count = 0;
        // Only the count returned by the last press is compared.
        for (const auto& [time, at] : c.presses)
            count = counter.press(time, at);
        EXPECT_EQ(count, c.count) << c.what;
    }
}

} // namespace
