#include "QuickAccess/Cards/OpenWithChoices.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace {

// Compares names as a person reads them: "app 9" before "app 10", "Draw" beside "draw".
int naturalCompare(const QString& a, const QString& b)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype endA = i, endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        const QStringView runA = QStringView(a).mid(i, endA - i), runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            // By value: fewer digits (leading zeros aside) is smaller, then digit by digit.
            const auto trimmed = [](QStringView run) {
                while (run.size() > 1 && run.front() == QLatin1Char('0'))
                    run = run.mid(1);
                return run;
            };
            const QStringView valueA = trimmed(runA), valueB = trimmed(runB);
            order = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1) : valueA.compare(valueB);
        } else {
            order = collator.compare(runA, runB);
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    return (i < a.size()) - (j < b.size());
}

} // namespace

OpenWithChoices OpenWithChoices::make(const QList<Application>& applications, const QString& ownApplicationId)
{
    OpenWithChoices choices;
    QSet<QString> seen;
    for (const Application& app : applications) {
        if (app.isDefault && !choices.defaultApplication) {
            // Dropped when it is Morvex, but never listed again among the others either.
            seen.insert(app.id);
            if (app.id != ownApplicationId)
                choices.defaultApplication = app;
        }
    }
    for (const Application& app : applications) {
        if (app.id == ownApplicationId || seen.contains(app.id))
            continue;
        seen.insert(app.id);
        choices.others.push_back(app);
    }
    // The file manager's order of names: case aside, runs of digits by their value.
    std::stable_sort(choices.others.begin(), choices.others.end(),
                     [](const auto& a, const auto& b) { return naturalCompare(a.name, b.name) < 0; });
    return choices;
}
