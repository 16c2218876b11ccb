#include "QuickAccess/Toasts/ToastTextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>

QStringList toastTextLines(const QString& text, const QFont& font, double width, int maxLines,
                           Qt::TextElideMode lastLineElide)
{
    const QFontMetricsF metrics(font);
    if (maxLines <= 1 || text.isEmpty())
        return {metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), lastLineElide, width)};

    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, shortened.
            const QString rest = text.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << metrics.elidedText(rest, lastLineElide, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList wrappedTextLines(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
