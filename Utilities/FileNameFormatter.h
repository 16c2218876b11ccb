#pragma once

#include <QDateTime>
#include <QString>

// Expands a file-name template for a date.
class FileNameFormatter {
public:
    static QString format(const QString& templ, const QDateTime& date);
};
