#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Lays `text` out in at most `maxLines` lines of `width` pixels. The last line is shortened
// with `lastLineElide` when the text does not fit: one line with middle eliding keeps both the
// start and the end of a path.
QStringList toastTextLines(const QString& text, const QFont& font, double width, int maxLines,
                           Qt::TextElideMode lastLineElide);

// Every line of `text` wrapped at `width` pixels (at word boundaries, else anywhere), none cut.
QStringList wrappedTextLines(const QString& text, const QFont& font, double width);
