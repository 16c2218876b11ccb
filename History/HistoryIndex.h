#pragma once

#include "History/HistoryEntry.h"

#include <QByteArray>
#include <QList>

// The form of "index.json": a compact JSON array with one object per entry, in list order.
namespace HistoryIndex {

QByteArray encode(const QList<HistoryEntry>& entries);

struct Decoded {
    QList<HistoryEntry> entries; // the readable records, in file order
    qsizetype damagedRecords = 0;
    bool malformed = false; // not JSON, or not an array: nothing could be read

    bool isDamaged() const { return malformed || damagedRecords > 0; }
};

// Record by record, so one bad record costs only itself.
Decoded decode(const QByteArray& data);

} // namespace HistoryIndex
