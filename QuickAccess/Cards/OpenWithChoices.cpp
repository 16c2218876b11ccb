#include "QuickAccess/Cards/OpenWithChoices.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

OpenWithChoices OpenWithChoices::make(const std::optional<Platform::WorkspaceApplication>& defaultApp,
                                      const std::vector<Platform::WorkspaceApplication>& all, const QString& ownApplicationId)
{
    OpenWithChoices choices;
    if (defaultApp && defaultApp->id != ownApplicationId)
        choices.defaultApplication = defaultApp;
    QSet<QString> seen;
    // The default never shows twice, even when Morvex itself was it and was dropped.
    if (defaultApp)
        seen.insert(defaultApp->path);
    for (const auto& app : all) {
        if (app.id == ownApplicationId || seen.contains(app.path))
            continue;
        seen.insert(app.path);
        choices.others.push_back(app);
    }
    // The file manager's order of names: case aside, digits by their value.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(choices.others.begin(), choices.others.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; });
    return choices;
}
