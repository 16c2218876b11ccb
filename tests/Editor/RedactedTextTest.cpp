// What a redaction takes out of the recognised text: every word, line and QR code any part of
// which lies under a blur, a pixelate or a filled shape, the rest of a line kept and the text
// composed again.

#include "Editor/RedactedText.h"

#include "EditorViewModelTestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <numbers>

using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;
using Platform::Rect;
using Platform::Size;

namespace {

const Size kDisplay(400, 300);

using EditorViewModelTestSupport::ocrLine;

// In annotation points: "Phone: 555-0147" over x 40 to 240, y 150 to 180 (cells of 40 / 3), its
// number from x 133 on; "Name: Ada Lovelace" over x 40 to 280, y 90 to 120, "Ada" from x 120 to
// 160; a QR code over x 280 to 360, y 30 to 90.
OCR::OCRResult recognised()
{
    OCR::OCRResult r;
    r.lines = {ocrLine(QStringLiteral("Phone: 555-0147"), {0.1, 0.5, 0.5, 0.1}),
               ocrLine(QStringLiteral("Name: Ada Lovelace"), {0.1, 0.3, 0.6, 0.1}),
               ocrLine(QStringLiteral("https://example.org"), {0.7, 0.1, 0.2, 0.2}, true)};
    r.fullText = QStringLiteral("Phone: 555-0147\nName: Ada Lovelace\n\nQR code: https://example.org");
    return r;
}

Annotation shape(Kind kind, Platform::Point from, Platform::Point to, Annotation::FillStyle fill = Annotation::FillStyle::filled,
                 double rotation = 0)
{
    Annotation a = spanning(kind, from, to, 3);
    a.fillStyle = fill;
    a.rotation = rotation;
    return a;
}

QStringList texts(const OCR::OCRResult& r)
{
    QStringList out;
    for (const OCR::OCRLine& l : r.lines)
        out << l.text;
    return out;
}

QStringList words(const QString& text) { return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

} // namespace

TEST(RedactedText, AWordOrCodeWithAnyPartUnderARedactionIsTakenOutWhole)
{
    const struct {
        const char* name;
        QList<Annotation> annotations;
        QStringList lines;
    } cases[] = {
        {"nothing drawn", {}, {"Phone: 555-0147", "Name: Ada Lovelace", "https://example.org"}},
        {"a pixelate over the number", {shape(Kind::pixelate, {130, 145}, {245, 185})},
         {"Phone:", "Name: Ada Lovelace", "https://example.org"}},
        {"a blur over a whole line", {shape(Kind::blur, {30, 140}, {250, 190})}, {"Name: Ada Lovelace", "https://example.org"}},
        {"a filled rectangle over a word in the middle", {shape(Kind::rectangle, {118, 85}, {162, 125})},
         {"Phone: 555-0147", "Name:", "Lovelace", "https://example.org"}},
        {"an outlined rectangle hides nothing", {shape(Kind::rectangle, {130, 145}, {245, 185}, Annotation::FillStyle::outline)},
         {"Phone: 555-0147", "Name: Ada Lovelace", "https://example.org"}},
        {"a blur over a third of the number", {shape(Kind::blur, {200, 140}, {250, 190})},
         {"Phone:", "Name: Ada Lovelace", "https://example.org"}},
        {"a blur over a corner of the last digit", {shape(Kind::blur, {237, 177}, {250, 190})},
         {"Phone:", "Name: Ada Lovelace", "https://example.org"}},
        {"a blur just past the end of the number", {shape(Kind::blur, {241, 140}, {250, 190})},
         {"Phone: 555-0147", "Name: Ada Lovelace", "https://example.org"}},
        {"a pixelate over a corner of the QR code", {shape(Kind::pixelate, {350, 80}, {380, 100})},
         {"Phone: 555-0147", "Name: Ada Lovelace"}},
        // Its box reaches into the end of "Lovelace", its curve does not.
        {"a filled ellipse over the QR code", {shape(Kind::ellipse, {270, 20}, {370, 100})},
         {"Phone: 555-0147", "Name: Ada Lovelace"}},
        {"a filled ellipse a little larger, over the end of the name too", {shape(Kind::ellipse, {265, 15}, {375, 105})},
         {"Phone: 555-0147", "Name: Ada"}},
        {"a narrow rectangle upright", {shape(Kind::rectangle, {170, 100}, {205, 230})},
         {"Phone:", "Name: Ada", "https://example.org"}},
        {"the same turned across the number", {shape(Kind::rectangle, {170, 100}, {205, 230}, Annotation::FillStyle::filled, std::numbers::pi / 2)},
         {"Phone:", "Name: Ada Lovelace", "https://example.org"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OCR::OCRResult visible = RedactedText::visible(recognised(), c.annotations, kDisplay, QSize(400, 300));
        EXPECT_EQ(texts(visible), c.lines);
        // The text copied holds the words of those lines and nothing else.
        QStringList expected;
        for (const OCR::OCRLine& l : visible.lines)
            expected << (l.isQRCode ? QStringList{"QR", "code:", l.text} : words(l.text));
        EXPECT_EQ(words(visible.fullText), expected) << visible.fullText.toStdString();
    }
}

TEST(RedactedText, ThePiecesLeftKeepTheirPlacesAndTheTextIsComposedAgain)
{
    OCR::OCRResult r = recognised();
    // Centres for the first line: one cell each, so the pieces keep theirs.
    for (int i = 0; i < 15; ++i)
        r.lines[0].characterCenters.push_back(0.1 + (i + 0.5) * 0.5 / 15);
    const OCR::OCRResult visible = RedactedText::visible(r, {shape(Kind::pixelate, {130, 145}, {245, 185})}, kDisplay, QSize(400, 300));
    ASSERT_EQ(visible.lines.size(), 3u);
    const OCR::OCRLine& phone = visible.lines[0];
    EXPECT_EQ(phone.text, "Phone:");
    EXPECT_NEAR(phone.boundingBox.minX(), 0.1, 1e-9);
    EXPECT_NEAR(phone.boundingBox.width(), 0.5 * 6 / 15, 1e-9);
    EXPECT_EQ(phone.boundingBox.minY(), 0.5);
    ASSERT_EQ(phone.characterCenters.size(), 6u);
    EXPECT_EQ(phone.characterCenters.front(), r.lines[0].characterCenters.front());
    EXPECT_EQ(visible.fullText, QStringLiteral("Phone:\nName: Ada Lovelace\n\nQR code: https://example.org"));

    // Nothing hidden: the very text recognised, as it was composed.
    const OCR::OCRResult untouched = RedactedText::visible(r, {shape(Kind::blur, {0, 0}, {20, 20})}, kDisplay, QSize(400, 300));
    EXPECT_EQ(untouched.fullText, r.fullText);
    EXPECT_EQ(texts(untouched), texts(r));
}

TEST(RedactedText, ATurnedLineIsCutAlongItsOwnDirection)
{
    // A line rising at 45 degrees from (100, 100) to (200, 200) in annotation points, 20 across.
    OCR::OCRLine turned = ocrLine(QStringLiteral("left right"), {0.2, 1.0 / 3, 0.3, 0.4});
    const double s = 20 / std::sqrt(2.0);
    turned.quad = OCR::OCRQuad{{100.0 / 400, 100.0 / 300}, {200.0 / 400, 200.0 / 300}, {(100 - s) / 400, (100 + s) / 300}};
    OCR::OCRResult r;
    r.lines = {turned};
    r.isOriented = true;
    r.fullText = turned.text;
    // A blur over the upper half of the line: "right".
    const OCR::OCRResult visible = RedactedText::visible(r, {shape(Kind::blur, {145, 140}, {215, 225})}, kDisplay, QSize(400, 300));
    ASSERT_EQ(visible.lines.size(), 1u);
    EXPECT_EQ(visible.lines[0].text, "left");
    ASSERT_TRUE(visible.lines[0].quad);
    EXPECT_EQ(visible.lines[0].quad->origin, turned.quad->origin);
    EXPECT_NEAR(visible.lines[0].quad->xEnd.x * 400, 140, 1e-9); // 4 of 10 cells along
    EXPECT_EQ(visible.fullText, "left");
}
