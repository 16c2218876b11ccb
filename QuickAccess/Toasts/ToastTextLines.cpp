/*
 * Breaks text into display lines, with Qt's text layout choosing the breaks and font metrics doing
 * the shortening. Both public functions cut the original string by the start and length pairs from
 * lineSpans.
 */
#include "QuickAccess/Toasts/ToastTextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace {

// Where each line of the text starts and how long it is, wrapped at `width` pixels (at word
// boundaries, else anywhere).
std::vector<std::pair<qsizetype, qsizetype>> lineSpans(const QString& text, const QFont& font, double width)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since it decides where the line
        // ends and the next one starts.
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return spans;
}

} // namespace

QStringList toastTextLines(const QString& text, const QFont& font, double width, int maxLines,
                           Qt::TextElideMode lastLineElide)
{
    const QFontMetricsF metrics(font);
    // Gives one entry even for empty text or a limit below one. Newlines become spaces so the text
    // stays on a single line.
    if (maxLines <= 1 || text.isEmpty())
        return {metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), lastLineElide, width)};

    QStringList lines;
    for (const auto& [start, length] : lineSpans(text, font, width)) {
        // With a limit of 2, the first span is added whole; the second pass finds one line stored
        // and takes everything from its start on.
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, shortened.
            const QString rest = text.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << metrics.elidedText(rest, lastLineElide, width);
            break;
        }
        // Trimming drops the space left at the wrap point.
        lines << text.mid(start, length).trimmed();
    }
    return lines;
}

QStringList wrappedTextLines(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    for (const auto& [start, length] : lineSpans(text, font, width))
        lines << text.mid(start, length).trimmed();
    return lines;
}
