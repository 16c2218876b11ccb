/*
 * Writes the entry list as one JSON array and reads it back, leaving the checks of each record to
 * HistoryEntry::fromJson.
 */
#include "History/HistoryIndex.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace HistoryIndex {

QByteArray encode(const QList<HistoryEntry>& entries)
{
    QJsonArray array;
    for (const HistoryEntry& entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Decoded decode(const QByteArray& data)
{
    Decoded decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty data is a parse error and so malformed, whereas "[]" is a sound index without entries.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        decoded.malformed = true;
        return decoded;
    }
    for (const QJsonValue& value : document.array()) {
        // An element that is no object counts as damaged: one good record followed by 7 gives one
        // entry and a damagedRecords of 1.
        const auto entry = value.isObject() ? HistoryEntry::fromJson(value.toObject()) : std::nullopt;
        if (entry)
            decoded.entries.append(*entry);
        else
            ++decoded.damagedRecords;
    }
    return decoded;
}

} // namespace HistoryIndex
