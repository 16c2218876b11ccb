/*
 * Converts a history record to its JSON object and back. Both directions share one date form,
 * seconds from the reference epoch, and fromJson hands out an entry only after its fields have
 * passed their checks, so a caller gets a complete record or nothing. Optional fields are left out
 * of the JSON while unset, and their absence reads back as unset.
 */
#include "History/HistoryEntry.h"

#include "History/HistoryFiles.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Index dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceEpochMs = 978307200000;

double toReferenceSeconds(const QDateTime& date)
{
    // Dividing by a double keeps the milliseconds: 978307201500 ms becomes 1.5, and a date before
    // the epoch becomes negative.
    return double(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

std::optional<QDateTime> fromReferenceSeconds(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Far beyond any date QDateTime can hold: treat as damage, not as a date.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1.0e12)
        return std::nullopt;
    // Rounding recovers the exact millisecond from a binary fraction: 1.5 gives 1500, then
    // 978307201500. The limit above keeps the product within 1e15, well inside qint64.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + kReferenceEpochMs,
                                          Qt::UTC);
}

} // namespace

QString HistoryEntry::uuidString() const { return HistoryFiles::stem(id); }

QJsonObject HistoryEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidString()},
        {QStringLiteral("date"), toReferenceSeconds(date)},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("pixelScale"), pixelScale},
    };
    if (savedPath)
        object.insert(QStringLiteral("savedPath"), *savedPath);
    if (lastUsedAt)
        object.insert(QStringLiteral("lastUsedAt"), toReferenceSeconds(*lastUsedAt));
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue mode = object.value(QStringLiteral("mode"));
    const QJsonValue pixelScale = object.value(QStringLiteral("pixelScale"));
    const QJsonValue savedPath = object.value(QStringLiteral("savedPath"));
    const QJsonValue lastUsedAt = object.value(QStringLiteral("lastUsedAt"));
    // A missing key yields an undefined value, which fails these type tests, so absent and wrongly
    // typed keys are refused alike.
    if (!id.isString() || !mode.isString() || !pixelScale.isDouble() || !std::isfinite(pixelScale.toDouble()))
        return std::nullopt;

    HistoryEntry entry;
    entry.id = QUuid::fromString(id.toString());
    // Unreadable text comes back from fromString as a null id, not as an error.
    if (entry.id.isNull())
        return std::nullopt;
    const auto date = fromReferenceSeconds(object.value(QStringLiteral("date")));
    if (!date)
        return std::nullopt;
    entry.date = *date;
    entry.mode = mode.toString();
    entry.pixelScale = pixelScale.toDouble();

    // An explicit null counts as unset, the same as a missing key.
    if (savedPath.isString())
        entry.savedPath = savedPath.toString();
    else if (!savedPath.isUndefined() && !savedPath.isNull())
        return std::nullopt;

    if (!lastUsedAt.isUndefined() && !lastUsedAt.isNull()) {
        entry.lastUsedAt = fromReferenceSeconds(lastUsedAt);
        if (!entry.lastUsedAt)
            return std::nullopt;
    }
    return entry;
}
