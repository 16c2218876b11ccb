#pragma once

#include "OCR/Corrections/ReadLine.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// One line of text drawn as a screen draws it and prepared as the recogniser's input, knowing
// where each of its characters landed. It makes the ReadLine a recogniser would report for any
// reading of it, right or wrong, so that a correction can be tried on exactly that mistake.
class RenderedLine {
public:
    // `font`: a file under /usr/share/fonts/truetype/, such as "dejavu/DejaVuSansMono.ttf".
    RenderedLine(const QString& shown, const QString& font, int pixelSize, bool dark = false, bool italic = false);

    // False when the font is not installed.
    bool isValid() const { return !m_grey.isNull(); }
    const QImage& grey() const { return m_grey; }

    // `reading` differs from the shown text by characters read wrong, blanks added or left out and
    // characters left out; each character read takes the box of the one it stands for, and
    // blanks part the words.
    OCR::ReadLine read(const QString& reading) const;

private:
    QString m_shown;
    QImage m_grey;
    std::vector<QRect> m_boxes;  // per character shown, in the prepared image; null for blanks
    QRect m_lineBox;
};

// Font files the corrections are tried in.
namespace TestFonts {
inline constexpr const char* dejaVuMono = "dejavu/DejaVuSansMono.ttf";
inline constexpr const char* liberationMono = "liberation2/LiberationMono-Regular.ttf";
inline constexpr const char* notoMono = "noto/NotoMono-Regular.ttf";
inline constexpr const char* dejaVuSans = "dejavu/DejaVuSans.ttf";
inline constexpr const char* liberationSans = "liberation2/LiberationSans-Regular.ttf";
inline constexpr const char* liberationSerif = "liberation2/LiberationSerif-Regular.ttf";
inline constexpr const char* liberationMonoItalic = "liberation2/LiberationMono-Italic.ttf";
inline constexpr const char* liberationSansItalic = "liberation2/LiberationSans-Italic.ttf";
} // namespace TestFonts

// One row of a correction's table: a line as shown, what the recogniser read of it, and what the
// correction must make of that.
struct CorrectionCase {
    const char* font;
    int size;
    bool dark;
    const char* shown;
    const char* read;
    const char* expected;
    bool italic = false;
};

using Correction = std::function<void(OCR::ReadLine& line, const QImage& grey)>;

// Expects every row's reading, once corrected, to be its expected text.
void expectCorrections(const std::vector<CorrectionCase>& cases, const Correction& correct);
