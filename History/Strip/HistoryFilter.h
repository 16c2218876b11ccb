#pragma once

#include "History/HistoryEntry.h"

#include <QString>

#include <optional>
#include <vector>

// Which captures the strip lists: all of them, or only those saved to a file.
enum class HistoryFilter { all, saved };

namespace HistoryFilters {

inline constexpr HistoryFilter allCases[] = {HistoryFilter::all, HistoryFilter::saved};

QString rawValue(HistoryFilter filter);
QString chipText(HistoryFilter filter);

// The entries the strip shows, in the store's order. With history off only saved captures
// remain, whatever the filter. A saved path counts whether or not its file is still there.
std::vector<HistoryEntry> visibleEntries(const std::vector<HistoryEntry>& entries, HistoryFilter filter, bool historyEnabled);

// What the strip says when it has nothing to show.
struct EmptyState {
    QString symbol;
    QString title;
    std::optional<QString> hint;
};
EmptyState emptyState(HistoryFilter filter, bool historyEnabled);

} // namespace HistoryFilters
