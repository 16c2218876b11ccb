/*
 * Turns the boundaries Qt finds into contiguous ranges, each starting where the last ended.
 */
#include "OCR/Graphemes.h"

#include <QTextBoundaryFinder>

namespace OCR {

std::vector<std::pair<qsizetype, qsizetype>> graphemeRanges(const QString& text)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Past the end toNextBoundary gives -1; empty text yields no ranges.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        ranges.emplace_back(start, next - start);
        start = next;
    }
    return ranges;
}

} // namespace OCR
