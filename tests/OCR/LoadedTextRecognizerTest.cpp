/*
 * Compares the recognizer that works through a loaded module with the one linked in directly,
 * using the linked one's reading as the reference instead of a fixed string. A second test names a
 * module that does not exist and expects an OCRError whose message can be shown to a user.
 */
#include "OCR/LoadedTextRecognizer.h"
#include "OCR/OCRError.h"
#include "OCR/TesseractTextRecognizer.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace OCR;

namespace {

// An observation without a candidate becomes an empty string, so later lines keep their positions
// in the comparison.
QStringList lines(const std::vector<TextRecognitionBackend::Observation>& observations)
{
    QStringList texts;
    for (const auto& observation : observations)
        texts.append(observation.topCandidate ? observation.topCandidate->string : QString());
    return texts;
}

TEST(LoadedTextRecognizer, ReadsThroughItsModuleWhatTheRecognizerReads)
{
    QImage image(420, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Capture history 2026"));
    }
    LoadedTextRecognizer loaded;
    TesseractTextRecognizer linked;
    const QStringList read = lines(loaded.recognize(image, {}));
    // Two empty readings would compare equal, so something must have been read before the
    // comparison means anything.
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read, lines(linked.recognize(image, {})));
    // Released and read again, as the engine does when it has been idle.
    loaded.release();
    EXPECT_EQ(lines(loaded.recognize(image, {})), read);
}

TEST(LoadedTextRecognizer, AMissingModuleFailsEachRecognitionWithTheReason)
{
    LoadedTextRecognizer loaded(QStringLiteral("morvex-no-recognizer.so"));
    // The second attempt shows that a failed load leaves nothing half loaded behind: it has to
    // throw the same error again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            loaded.recognize(QImage(20, 20, QImage::Format_RGB32), {});
            FAIL() << "recognised without a recogniser";
        } catch (const OCRError& error) {
            EXPECT_EQ(error.kind(), OCRError::Kind::Recognizer);
            const QString message = QString::fromStdString(error.what());
            EXPECT_TRUE(message.startsWith(QStringLiteral("Text recognition is not available"))) << error.what();
            EXPECT_TRUE(message.contains(QStringLiteral("morvex-no-recognizer.so"))) << error.what();
        }
    }
}

} // namespace
