/*
 * Checks the texts made from a recognition result: the one-line preview, the clipboard text, and
 * the result merged with the QR codes found beside it. Text and codes can each be missing, and the
 * layout depends on which are there. The last test pins down that quads are compared exactly.
 */
#include "OCR/OCRComposer.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace OCR;

TEST(OCRComposer, PreviewJoinsWordsOnOneLine)
{
    struct Case {
        QString text;
        std::optional<QString> expected;
    };
    // Runs of blanks, including the paragraph separator and the no-break space, shrink to one
    // blank, and text of blanks alone gives no preview rather than an empty one.
    const Case cases[] = {
        {"  First para\ngoes on.\n\n  Second\tpara  ", QString("First para goes on. Second para")},
        {" \n\t \r\n \u2029", std::nullopt},
        {"", std::nullopt},
        {QString(200, 'a'), QString(160, 'a')},
        {"no\u00a0break", QString("no break")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRComposer::preview(c.text), c.expected) << c.text.toStdString();
}

TEST(OCRComposer, PreviewCutsWholeCharacters)
{
    // One character to the reader, but two UTF-16 units; the flag below takes four. A cut by units
    // could split either.
    const QString accent = QStringLiteral("e\u0301");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    struct Case {
        QString text;
        QString expected;
    };
    // In the first row 159 letters and the accented one make 160 characters in 161 units, so the
    // accent stays and "zz" goes.
    const Case cases[] = {
        {QString(159, 'a') + accent + "zz", QString(159, 'a') + accent},
        {QString(158, 'a') + flag + flag, QString(158, 'a') + flag + flag},
        {QString(159, 'a') + flag + flag, QString(159, 'a') + flag},
        // A blank counts toward the 160 characters.
        {QString(80, 'a') + " \n " + QString(100, 'b'), QString(80, 'a') + " " + QString(79, 'b')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRComposer::preview(c.text), c.expected);
}

TEST(OCRComposer, ClipboardText)
{
    struct Case {
        const char* name;
        QString text;
        QStringList payloads;
        QString expected;
    };
    // Codes without text are listed bare, one a line; after text they get a label and a blank line
    // before them.
    const Case cases[] = {
        {"nothing", "  \n ", {}, ""},
        {"trimmed text", "\n\n  Hello\n\nWorld \n\n", {}, "Hello\n\nWorld"},
        {"payloads only", " \n", {"https://a.example", "WIFI:S:x;;"}, "https://a.example\nWIFI:S:x;;"},
        {"both", "Hello\n", {"one", "two"}, "Hello\n\nQR code: one\nQR code: two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRComposer::clipboardText(c.text, c.payloads), c.expected) << c.name;
}

TEST(OCRComposer, MergingNothingGivesAnEmptyResult)
{
    const OCRResult merged = OCRComposer::merged(std::nullopt, {});
    EXPECT_EQ(merged.fullText, QString());
    EXPECT_TRUE(merged.lines.empty());
    EXPECT_FALSE(merged.isOriented);
}

TEST(OCRComposer, MergingAppendsOneQRLinePerCode)
{
    OCRResult ocr;
    ocr.fullText = " Total 42 \n";
    ocr.isOriented = true;
    ocr.lines.push_back({" Total 42 ", 0.8f, Platform::Rect(0.1, 0.8, 0.3, 0.05), {0.1, 0.2}, false, std::nullopt});

    const Platform::Rect box(0.6, 0.1, 0.2, 0.3);
    const OCRResult merged = OCRComposer::merged(ocr, {{"https://morvex.example", box}});
    // The full text is trimmed before the code is appended, while the line's own text below keeps
    // its blanks.
    EXPECT_EQ(merged.fullText, "Total 42\n\nQR code: https://morvex.example");
    EXPECT_TRUE(merged.isOriented);
    ASSERT_EQ(merged.lines.size(), 2u);
    EXPECT_EQ(merged.lines[0].text, " Total 42 ");
    EXPECT_FALSE(merged.lines[0].isQRCode);
    const OCRLine& qr = merged.lines[1];
    EXPECT_EQ(qr.text, "https://morvex.example");
    EXPECT_EQ(qr.confidence, 1.0f);
    EXPECT_EQ(qr.boundingBox, box);
    EXPECT_TRUE(qr.isQRCode);
    EXPECT_TRUE(qr.characterCenters.empty());
    EXPECT_FALSE(qr.quad.has_value());
}

TEST(OCRComposer, QuadsDifferingInOneBitAreNotEqual)
{
    const OCRQuad a{{0.1, 0.2}, {0.5, 0.2}, {0.1, 0.3}};
    OCRQuad b = a;
    EXPECT_EQ(a, b);
    // The smallest step a double can take, so a comparison with any tolerance would fail here.
    b.xEnd.y = std::nextafter(b.xEnd.y, 1.0);
    EXPECT_NE(a, b);
}
