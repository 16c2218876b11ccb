#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace OCR {

// The user-perceived characters (extended grapheme clusters) of a text, as (start, length) in
// UTF-16 code units.
std::vector<std::pair<qsizetype, qsizetype>> graphemeRanges(const QString& text);

} // namespace OCR
