#pragma once

#include "OCR/TextFragment.h"

#include <cstdint>
#include <vector>

namespace OCR {

// Reading order for recognised lines in layout space (y up): recursive column and band splits,
// then rows read top to bottom, left to right. Reads only text, box, row and column; writes only
// row and column.
namespace TextLayout {

struct ColumnSpan {
    double lo = 0;
    double hi = 0;
};

// (`emit` is taken by Qt.) Appends the fragments in reading order, with row and column set, to `out`.
void emitFragments(const std::vector<TextFragment>& fragments, int depth, std::int64_t column,
          std::vector<TextFragment>& out, std::int64_t& rowCounter, std::int64_t& columnCounter);

// Blank within a row, line break between rows, empty line between columns.
QString plainText(const std::vector<TextFragment>& ordered);

std::vector<ColumnSpan> columnSpans(const std::vector<TextFragment>& fragments);
bool isSpannedByTextFlow(const std::vector<TextFragment>& fragments, double gutterLo, double gutterHi,
                         double minGutterWidth);
std::vector<std::vector<TextFragment>> rowBands(const std::vector<TextFragment>& fragments);
void appendRows(const std::vector<TextFragment>& fragments, std::int64_t column,
                std::vector<TextFragment>& out, std::int64_t& rowCounter);

} // namespace TextLayout

} // namespace OCR
