#pragma once

#include <QString>

// Wrapped text without a word left alone on its last line: the blank before the last word is
// made one that does not break, so the last line holds at least the last two words.
namespace LastLine {

// `rich`: the text is HTML, whose tags are left as they are.
QString keepLastWordsTogether(const QString& text, bool rich = false);

} // namespace LastLine
