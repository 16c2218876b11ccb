#include "DesignSystem/LastLine.h"

namespace LastLine {

QString keepLastWordsTogether(const QString& text, bool rich)
{
    // The last blank of the text itself (outside a tag), with a word on both sides of it.
    qsizetype blank = -1;
    bool inTag = false;
    bool wordAfter = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (rich && c == QLatin1Char('>')) {
            inTag = true;
            continue;
        }
        if (rich && c == QLatin1Char('<')) {
            inTag = false;
            continue;
        }
        if (inTag)
            continue;
        if (c == QLatin1Char(' ')) {
            if (wordAfter) {
                blank = i;
                break;
            }
            continue; // blanks at the end
        }
        wordAfter = true;
    }
    if (blank <= 0 || text.at(blank - 1).isSpace())
        return text;
    QString kept = text;
    kept[blank] = QChar(0x00A0);
    return kept;
}

} // namespace LastLine
