#pragma once

#include <QDateTime>
#include <QString>

// Turns the file-name template and a date into a file name without extension. %Y, %m, %d,
// %H, %M and %S are replaced by the date's parts in the local time zone; characters a file
// name cannot or should not hold become hyphens. Never empty, never a path. Safe from any thread.
class FileNameFormatter {
public:
    FileNameFormatter() = delete;

    static QString format(const QString& templ, const QDateTime& date);

    // Used when the template gives nothing usable as a file name.
    static QString fallbackName();
};
