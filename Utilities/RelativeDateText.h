#pragma once

#include <QDateTime>
#include <QString>

// A date told relative to now with its units spelled out ("5 minutes ago", "yesterday",
// "in 3 days"), as the desktop's named relative format reads.
class RelativeDateText {
public:
    RelativeDateText() = delete;

    static QString named(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());
};
