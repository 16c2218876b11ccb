#include "Utilities/FileNameFormatter.h"

QString FileNameFormatter::format(const QString& templ, const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    auto digits = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    QString name = templ;
    name.replace(QLatin1String("%Y"), digits(day.year(), 4));
    name.replace(QLatin1String("%m"), digits(day.month(), 2));
    name.replace(QLatin1String("%d"), digits(day.day(), 2));
    name.replace(QLatin1String("%H"), digits(time.hour(), 2));
    name.replace(QLatin1String("%M"), digits(time.minute(), 2));
    name.replace(QLatin1String("%S"), digits(time.second(), 2));
    for (const QChar c : QStringLiteral("/:\\?%*|\"<>"))
        name.replace(c, QLatin1Char('-'));
    return name.isEmpty() ? QStringLiteral("Morvex") : name;
}
