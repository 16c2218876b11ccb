#pragma once

#include "OCR/ReadLine.h"

#include <QImage>
#include <QRect>
#include <QString>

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
