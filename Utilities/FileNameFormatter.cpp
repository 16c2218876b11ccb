#include "Utilities/FileNameFormatter.h"

#include <QStringView>

#include <array>
#include <string_view>
#include <utility>

namespace {

using namespace std::string_view_literals;

// The characters of the template that never reach a file name. NUL ends a path in every
// system call, so it goes too.
constexpr std::u16string_view forbiddenCharacters = u"/:\\?%*|\"<>\0"sv;

// Zero-filled to at least `width` digits, longer values in full.
QString digits(int value, int width)
{
    return QString::asprintf("%0*d", width, value);
}

} // namespace

QString FileNameFormatter::fallbackName()
{
    return QStringLiteral("Morvex");
}

QString FileNameFormatter::format(const QString& templ, const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    const bool hasDay = day.isValid();
    const bool hasTime = time.isValid();

    // Year first, then the two-digit parts; values are digits only, so no replacement can
    // make a new token.
    const std::array<std::pair<QLatin1String, QString>, 6> tokens{{
        {QLatin1String("%Y"), digits(hasDay ? day.year() : 0, 4)},
        {QLatin1String("%m"), digits(hasDay ? day.month() : 0, 2)},
        {QLatin1String("%d"), digits(hasDay ? day.day() : 0, 2)},
        {QLatin1String("%H"), digits(hasTime ? time.hour() : 0, 2)},
        {QLatin1String("%M"), digits(hasTime ? time.minute() : 0, 2)},
        {QLatin1String("%S"), digits(hasTime ? time.second() : 0, 2)},
    }};
    QString name = templ;
    for (const auto& [token, value] : tokens)
        name.replace(token, value);

    // Nothing at all, or "." and "..", which name folders, not files.
    if (name.isEmpty() || name == u"." || name == u"..")
        return fallbackName();

    for (QChar& c : name) {
        if (forbiddenCharacters.find(c.unicode()) != std::u16string_view::npos)
            c = u'-';
    }
    return name;
}
