/*
 * Pure functions that pick and label the captures to list and word the empty list, from the filter
 * and whether history is on.
 */
#include "History/Strip/HistoryFilter.h"

namespace HistoryFilters {

QString rawValue(HistoryFilter filter)
{
    return filter == HistoryFilter::all ? QStringLiteral("all") : QStringLiteral("saved");
}

QString chipText(HistoryFilter filter)
{
    return filter == HistoryFilter::all ? QStringLiteral("All") : QStringLiteral("Saved");
}

std::vector<HistoryEntry> visibleEntries(const std::vector<HistoryEntry>& entries, HistoryFilter filter, bool historyEnabled)
{
    // The other three combinations keep only entries with a saved path: with history off, A
    // (saved), B, C (saved) gives A, C under either filter.
    if (historyEnabled && filter == HistoryFilter::all)
        return entries;
    std::vector<HistoryEntry> saved;
    for (const HistoryEntry& entry : entries) {
        if (entry.savedPath)
            saved.push_back(entry);
    }
    return saved;
}

EmptyState emptyState(HistoryFilter filter, bool historyEnabled)
{
    // Tested first, so it wins over the filter; it alone carries a hint.
    if (!historyEnabled)
        return {QStringLiteral("clock.badge.xmark"), QStringLiteral("History is off"),
                QStringLiteral("Turn history on in Settings \u2192 History to record new captures.")};
    if (filter == HistoryFilter::saved)
        return {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No saved captures yet"), std::nullopt};
    return {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No captures yet"), std::nullopt};
}

} // namespace HistoryFilters
