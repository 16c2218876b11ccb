#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One record of the history index: a capture kept in the history folder.
struct HistoryEntry {
    QUuid id;
    QDateTime date;
    QString mode; // CaptureMode raw value, kept as stored
    double pixelScale = 1;
    std::optional<QString> savedPath;
    std::optional<QDateTime> lastUsedAt;

    // Most recently used first: the reuse date when there is one, else the capture date.
    QDateTime sortKey() const { return lastUsedAt.value_or(date); }

    // Canonical upper-case 8-4-4-4-12 form; also the stem of the capture's file names.
    QString uuidString() const;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or any known key has the wrong type.
    static std::optional<HistoryEntry> fromJson(const QJsonObject& object);

    bool operator==(const HistoryEntry&) const = default;
};
