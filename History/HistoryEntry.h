#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One record of the history index.
struct HistoryEntry {
    QUuid id;
    QDateTime date;
    QString mode; // CaptureMode raw value as stored
    double pixelScale = 1;
    std::optional<QString> savedPath;
    std::optional<QDateTime> lastUsedAt;
};
