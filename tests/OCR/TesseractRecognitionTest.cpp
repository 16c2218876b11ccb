/*
 * Runs the Tesseract recogniser on text drawn with Qt and compares what comes back with what was
 * drawn: the text, its place, its reading order and the behaviour on blank, cancelled and repeated
 * requests. Most tests draw an image, give it to a VisionOCREngine that owns a fresh recogniser,
 * and wait for the future; one goes through the shared TextRecognizer and one calls the recogniser
 * directly. Exact text comparison makes a single misread character a failure. The fixture skips
 * the tests when DejaVu Sans cannot be loaded, since the drawing depends on it.
 */
#include "OCR/Graphemes.h"
#include "OCR/OCRError.h"
#include "OCR/TesseractTextRecognizer.h"
#include "OCR/TextRecognizer.h"
#include "OCR/VisionOCREngine.h"

#include "QStringPrinter.h"

#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

using namespace OCR;

namespace {

QString dejaVuFamily()
{
    // The static keeps the font from being registered again on later calls; an empty name is kept
    // too, so a failed load is not retried.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

struct Rendered {
    QImage image;
    QRect textRect;  // pixels from the top left
};

// One line of UI-like text, drawn at (x, y) from the top left.
Rendered render(const QString& text, int pixelSize, QSize size, QPoint at, bool dark)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white));
    QFont font(dejaVuFamily());
    font.setPixelSize(pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
    // The rectangle returned is the text's layout box, with the full height of the line, not the
    // tight bounds of its ink. Tests that compare positions have to allow for that.
    const QRect rect = painter.boundingRect(QRect(at, QSize(size.width() - at.x(), pixelSize * 2)), Qt::AlignLeft | Qt::AlignTop, text);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
    return {image, rect};
}

OCRResult recognizeWith(VisionOCREngine& engine, const QImage& image)
{
    QFuture<OCRResult> future = engine.recognize(image);
    // Waiting also rethrows an exception stored in the future, so a failed request ends the test
    // here instead of reaching result().
    future.waitForFinished();
    return future.result();
}

class TesseractRecognition : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so the bodies can rely on the family
        // being there.
        if (dejaVuFamily().isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
};

} // namespace

TEST_F(TesseractRecognition, RenderedSentenceReadsBackOnBothThemes)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog");
    for (const bool dark : {false, true}) {
        for (const int pixelSize : {11, 14}) {
            const Rendered r = render(sentence, pixelSize, QSize(420, 60), QPoint(12, 18), dark);
            QFuture<OCRResult> future = TextRecognizer::shared().recognize(r.image);
            future.waitForFinished();
            const OCRResult result = future.result();
            EXPECT_EQ(result.fullText, sentence) << "dark " << dark << ", " << pixelSize << " px";
            // The checks below index the first line, so a different count must stop the test.
            ASSERT_EQ(result.lines.size(), 1u);
            const OCRLine& line = result.lines[0];
            EXPECT_FALSE(result.isOriented);
            EXPECT_FALSE(line.quad.has_value());
            EXPECT_GT(line.confidence, 0.5f);
            EXPECT_LE(line.confidence, 1.0f);

            // The box is where the text was drawn, measured from the bottom left.
            const double w = r.image.width(), h = r.image.height();
            // Four pixels of tolerance, divided by the image size because boxes are fractions of
            // it: about 0.0095 of the 420 px width.
            const double slack = 4.0;
            EXPECT_NEAR(line.boundingBox.minX(), r.textRect.left() / w, slack / w);
            // QRect::right() is the last column inside, so the edge itself lies one further.
            EXPECT_NEAR(line.boundingBox.maxX(), (r.textRect.right() + 1) / w, slack / w);
            // The vertical checks bound the box from outside only, as ink may be lower than the
            // layout box. Y runs upwards: with the text's top at 18 of 60 px, the box must end
            // below (60 - 18 + 4) / 60, about 0.77.
            EXPECT_GT(line.boundingBox.minY(), (h - r.textRect.bottom() - 1 - slack) / h);
            EXPECT_LT(line.boundingBox.maxY(), (h - r.textRect.top() + slack) / h);

            // One centre per grapheme, not per QChar. They must rise strictly from left to right
            // and stay inside the line's box, in the same horizontal fractions.
            ASSERT_EQ(line.characterCenters.size(), graphemeRanges(line.text).size());
            for (std::size_t i = 1; i < line.characterCenters.size(); ++i)
                EXPECT_GT(line.characterCenters[i], line.characterCenters[i - 1]) << i;
            EXPECT_GT(line.characterCenters.front(), line.boundingBox.minX());
            EXPECT_LT(line.characterCenters.back(), line.boundingBox.maxX());
        }
    }
}

TEST_F(TesseractRecognition, TextTouchingTheEdgesOfATightCaptureReadsBack)
{
    // An area capture drawn tightly around its text, as a user selects it.
    const QString text = QStringLiteral("Export selection");
    for (const bool dark : {false, true}) {
        const Rendered r = render(text, 12, QSize(400, 40), QPoint(0, 0), dark);
        // Cuts one column from the left and right and two rows from the top and bottom of the
        // layout box, leaving hardly any background around the ink.
        const QImage tight = r.image.copy(r.textRect.adjusted(1, 2, -1, -2));
        VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
        EXPECT_EQ(recognizeWith(engine, tight).fullText, text) << "dark " << dark;
    }
}

TEST_F(TesseractRecognition, ProductNameIsAKnownWord)
{
    const Rendered r = render(QStringLiteral("Open Morvex settings"), 12, QSize(260, 40), QPoint(10, 12), false);
    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    EXPECT_EQ(recognizeWith(engine, r.image).fullText, "Open Morvex settings");
}

// Released while idle, the recogniser loads again as it was, its user words included.
TEST_F(TesseractRecognition, ReleasedRecogniserReadsAsBeforeWhenUsedAgain)
{
    const Rendered r = render(QStringLiteral("Open Morvex settings"), 12, QSize(260, 40), QPoint(10, 12), false);
    TesseractTextRecognizer recogniser;
    const auto text = [&] {
        QStringList lines;
        // An observation without a candidate still adds an empty string, so it shows up in the
        // comparison instead of vanishing.
        for (const auto& o : recogniser.recognize(r.image, {}))
            lines << (o.topCandidate ? o.topCandidate->string : QString());
        return lines;
    };
    const QStringList before = text();
    // Fixing the first reading to the right text keeps the last check from passing on two equal
    // but wrong readings.
    EXPECT_EQ(before, QStringList{"Open Morvex settings"});
    recogniser.release();
    recogniser.release();  // nothing loaded: nothing to do
    EXPECT_EQ(text(), before);
}

TEST_F(TesseractRecognition, TwoColumnsReadInReadingOrder)
{
    QImage image(520, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(dejaVuFamily());
    font.setPixelSize(13);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const char* left[] = {"Apples are red", "Pears are green", "Plums are blue"};
    const char* right[] = {"Monday is first", "Tuesday follows", "Friday is last"};
    for (int i = 0; i < 3; ++i) {
        // Both columns share their baselines (30, 54 and 78), so reading straight across would
        // join "Apples are red" with "Monday is first". The expected text finishes the left column
        // first and sets a blank line between the two.
        painter.drawText(QPoint(10, 30 + i * 24), QString::fromLatin1(left[i]));
        painter.drawText(QPoint(300, 30 + i * 24), QString::fromLatin1(right[i]));
    }
    // Painting has to end before the image is handed over, because the painter is still in scope.
    painter.end();
    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    EXPECT_EQ(recognizeWith(engine, image).fullText,
              "Apples are red\nPears are green\nPlums are blue\n\nMonday is first\nTuesday follows\nFriday is last");
}

TEST_F(TesseractRecognition, BlankImageGivesAnEmptyResult)
{
    QImage blank(200, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    // An image without text is a success with nothing in it: a failure would have been thrown out
    // of recognizeWith().
    const OCRResult result = recognizeWith(engine, blank);
    EXPECT_EQ(result.fullText, QString());
    EXPECT_TRUE(result.lines.empty());
    EXPECT_FALSE(result.isOriented);
}

TEST_F(TesseractRecognition, CancelledRequestLeavesNoLateResult)
{
    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    // Prewarming and a first request on a large image come before the one to be cancelled, which
    // gives cancel() time to arrive before that one has a result.
    engine.prewarm();
    const Rendered busy = render(QStringLiteral("A line that keeps the engine busy for a while"), 12, QSize(900, 600),
                                 QPoint(10, 10), false);
    QFuture<OCRResult> first = engine.recognize(busy.image);
    auto token = std::make_shared<VisionOCREngine::Token>();
    QFuture<OCRResult> cancelled = engine.recognize(busy.image, token);
    token->cancel();

    bool failedWithCancellation = false;
    try {
        // The cancellation arrives as an exception from waiting, so the flag stays false if the
        // request finishes normally or fails for another reason.
        cancelled.waitForFinished();
    } catch (const OCRError& error) {
        failedWithCancellation = error.isCancellation();
    }
    EXPECT_TRUE(failedWithCancellation);
    // The first request was given no token and must still deliver its text: cancelling one request
    // leaves the other alone.
    first.waitForFinished();
    EXPECT_FALSE(first.result().fullText.isEmpty());
    EXPECT_EQ(cancelled.resultCount(), 0);
}

TEST_F(TesseractRecognition, TerminalTextKeepsItsQuotesUnderscoresAndDigits)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The fixture has checked DejaVu Sans but not the monospaced face, so a missing file fails
    // here instead of skipping.
    ASSERT_FALSE(families.isEmpty());
    const QStringList lines = {
        QStringLiteral("git commit -m \"Fix the 'kim' case\""),
        QStringLiteral("report_2026-11.pdf"),
        QStringLiteral("Error 0x80070005: access denied (#10472)"),
        QStringLiteral("max_retry_count = DEFAULT_TIMEOUT_MS * 2;"),
    };
    QFont font(families.front());
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    for (const bool dark : {false, true}) {
        QImage image(420, 24 + int(lines.size()) * 19 + 24, QImage::Format_RGB32);
        image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white));
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x1d, 0x1d, 0x1f));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPoint(24, 24 + i * 19 + metrics.ascent()), lines[i]);
        painter.end();
        EXPECT_EQ(recognizeWith(engine, image).fullText, lines.join(QLatin1Char('\n'))) << "dark " << dark;
    }
}

TEST_F(TesseractRecognition, ALongPageReadInBandsKeepsEveryLineInOrderAtItsPlace)
{
    const QStringList texts = {
        QStringLiteral("Save the capture to the folder"),   QStringLiteral("Copy it to the clipboard"),
        QStringLiteral("Show the preview for six seconds"), QStringLiteral("Keep the last area for later"),
        QStringLiteral("Open the editor after capture"),    QStringLiteral("Play a sound when done"),
        QStringLiteral("Hide the desktop icons"),           QStringLiteral("Show the cursor in captures"),
        QStringLiteral("Pin the capture to the screen"),    QStringLiteral("Name files by date and time"),
        QStringLiteral("Ask before deleting history"),      QStringLiteral("Start when you log in"),
        QStringLiteral("Check for updates each week"),      QStringLiteral("Recognise text in captures"),
    };
    constexpr int kTop = 20, kStep = 30;
    // Fourteen lines at 30 px with 20 px above and below make an image 460 px high.
    QImage image(460, 2 * kTop + int(texts.size()) * kStep, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(dejaVuFamily());
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    for (int i = 0; i < texts.size(); ++i)
        painter.drawText(QPoint(16, kTop + i * kStep + metrics.ascent()), texts[i]);
    painter.end();

    VisionOCREngine engine(std::make_unique<TesseractTextRecognizer>());
    const OCRResult result = recognizeWith(engine, image);
    EXPECT_EQ(result.fullText, texts.join(QLatin1Char('\n')));
    // Guards the loop below, which uses the result's index to look up the drawn text.
    ASSERT_EQ(result.lines.size(), std::size_t(texts.size()));
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        // Normalised with y up: the line's middle, in pixels from the top, where it was drawn.
        const Platform::Rect& box = result.lines[i].boundingBox;
        // Flips y back to run downwards: a midY of 0.9 in 460 px is 46 px from the top. The
        // tolerance of 10 px is a third of the line step, so a line placed one position off, 30 px
        // away, fails.
        const double middle = (1 - box.midY()) * image.height();
        EXPECT_NEAR(middle, kTop + int(i) * kStep + metrics.height() / 2.0, kStep / 3.0) << texts[int(i)].toStdString();
    }
}
