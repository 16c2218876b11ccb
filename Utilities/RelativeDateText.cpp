/*
 * Picks the wording by the distance between two dates: seconds elapsed up to a day, calendar days
 * in local time after that. Divisions round down, so 119 seconds read "1 minute ago".
 */
#include "Utilities/RelativeDateText.h"

#include <algorithm>
#include <cstdlib>

namespace {

QString count(qint64 n, const char* unit)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

QString relative(qint64 n, const char* unit, bool past)
{
    return past ? count(n, unit) + QStringLiteral(" ago") : QStringLiteral("in ") + count(n, unit);
}

} // namespace

QString RelativeDateText::named(const QDateTime& date, const QDateTime& now)
{
    // An invalid date gives 0 seconds here and so reads "now".
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::llabs(seconds);
    if (span < 60)
        return QStringLiteral("now");
    if (span < 3600)
        return relative(span / 60, "minute", past);
    if (span < 24 * 3600)
        return relative(span / 3600, "hour", past);
    // Beyond a day, whole calendar days between the two local dates.
    const qint64 days = std::max<qint64>(std::llabs(date.toLocalTime().date().daysTo(now.toLocalTime().date())), 1);
    // The floor of 1 covers a local day of 25 hours, where 24 hours can pass without a change of
    // date.
    if (days == 1)
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (days < 7)
        return relative(days, "day", past);
    if (days < 14)
        return past ? QStringLiteral("last week") : QStringLiteral("next week");
    if (days < 31)
        return relative(days / 7, "week", past);
    // Thirty days make a month here: 59 days read as 1 month, 364 as 12.
    if (days < 365)
        return relative(std::max<qint64>(days / 30, 1), "month", past);
    return relative(days / 365, "year", past);
}
