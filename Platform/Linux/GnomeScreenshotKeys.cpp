/*
 * Reads, clears and restores GNOME's screenshot shortcuts by running the gsettings program.
 * setEnabled() clears a binding after saving its text in a JSON file, and puts that text back when
 * enabling. chords() reads the same file, so a cleared shortcut still reports the keys it had.
 * Each public call runs the program again and blocks until it ends or times out; no binding is
 * cached. An unknown id or an unavailable schema ends a call before any program is run.
 */
#include "Platform/Linux/GnomeScreenshotKeys.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/KeyCodes.h"
#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace Platform::Linux {

namespace {

const QString kSchema = QStringLiteral("org.gnome.shell.keybindings");
constexpr int kTimeoutMs = 3000;

std::optional<QString> bindingKey(std::int32_t id)
{
    switch (id) {
    case 28: return QStringLiteral("screenshot");
    case 30: return QStringLiteral("show-screenshot-ui");
    case 184: return QStringLiteral("screenshot-window");
    default: return std::nullopt;
    }
}

bool isEmptyBinding(const QString& value)
{
    // gsettings prints an empty string array with its type, "@as []", as an empty list alone does
    // not show what it holds.
    return value == QLatin1String("@as []") || value == QLatin1String("[]");
}

// The strings of a GVariant string array as gsettings prints it: "['<Shift>Print', 'Print']".
QStringList stringArray(const QString& text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1String("@as")))
        s = s.mid(3).trimmed();
    if (!s.startsWith(QLatin1Char('[')) || !s.endsWith(QLatin1Char(']')))
        return {};
    QStringList out;
    const qsizetype end = s.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar quote = s[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
            continue;
        QString item;
        // Reads up to the matching quote. A backslash is dropped and the character after it taken
        // as it is, so a quote inside an item does not end it. The outer loop then steps past the
        // closing quote.
        for (++i; i < end && s[i] != quote; ++i) {
            if (s[i] == QLatin1Char('\\') && i + 1 < end)
                ++i;
            item += s[i];
        }
        out.append(item);
    }
    return out;
}

std::optional<std::uint32_t> modifierBit(QStringView name)
{
    const auto is = [&](const char* candidate) { return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0; };
    // In the stored chords the command bit stands for the Control key, option for Alt and control
    // for Super.
    if (is("Primary") || is("Control") || is("Ctrl") || is("Ctl"))
        return ChordModifier::command;
    if (is("Shift") || is("Shft"))
        return ChordModifier::shift;
    if (is("Alt") || is("Mod1"))
        return ChordModifier::option;
    if (is("Super"))
        return ChordModifier::control;
    return std::nullopt;
}

// A GNOME accelerator ("<Primary><Alt>r") in the stored chord form; nothing for a modifier or
// key we have no bit or key code for, since such a binding cannot equal any of our chords.
std::optional<std::int64_t> acceleratorChord(QStringView accelerator)
{
    std::uint32_t modifiers = 0;
    // Takes one "<...>" from the front each time round: "<Primary><Alt>r" sets command, then
    // option, and leaves "r" for the key lookup.
    while (accelerator.startsWith(QLatin1Char('<'))) {
        const qsizetype close = accelerator.indexOf(QLatin1Char('>'));
        if (close < 0)
            return std::nullopt;
        const auto bit = modifierBit(accelerator.mid(1, close - 1));
        if (!bit)
            return std::nullopt;
        modifiers |= *bit;
        accelerator = accelerator.mid(close + 1);
    }
    if (accelerator.isEmpty())
        return std::nullopt;
    const QByteArray name = accelerator.toUtf8();
    xkb_keysym_t keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
    // The exact name goes first, because names that differ only in case can be different keys, as
    // "R" and "r" are. The looser search then accepts a spelling such as "print".
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    // Lowered so that "<Shift>R" and "<Shift>r" find the same table entry; Shift is carried by its
    // modifier bit alone.
    keysym = xkb_keysym_to_lower(keysym);
    for (const KeyCodeEntry& entry : keyCodeTable()) {
        // The key code fills the low 16 bits and the modifiers start at bit 16: key code 15 with
        // modifier value 2 gives 15 + 2 * 65536 = 131087.
        if (entry.keysym == keysym)
            return std::int64_t(entry.keyCode) | (std::int64_t(modifiers) << 16);
    }
    return std::nullopt;
}

// A file that is missing, unreadable or not a JSON object counts as nothing saved.
QJsonObject readSaved(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeSaved(const QString& path, const QJsonObject& saved)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const auto result = AtomicFileWriter::replace(path, QJsonDocument(saved).toJson(QJsonDocument::Compact));
    if (!result.path)
        Platform::logFailure(QStringLiteral("Morvex: could not write ") + path + QStringLiteral(": ") + result.error);
    return result.path.has_value();
}

} // namespace

GnomeScreenshotKeys::GnomeScreenshotKeys(QString program, QString savedPath, bool onGnome)
    : m_program(std::move(program))
    , m_savedPath(std::move(savedPath))
{
    if (!onGnome)
        return;
    const auto keys = run({QStringLiteral("list-keys"), kSchema});
    if (!keys)
        return;
    const QStringList names = keys->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // All three keys must be in the schema; if one is missing, none of the shortcuts is handled.
    m_available = names.contains(QStringLiteral("screenshot")) && names.contains(QStringLiteral("show-screenshot-ui"))
        && names.contains(QStringLiteral("screenshot-window"));
}

std::unique_ptr<GnomeScreenshotKeys> GnomeScreenshotKeys::forCurrentDesktop()
{
    // The variable may list several names, as in "ubuntu:GNOME", so each one is compared whole.
    const QStringList desktops = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    const bool onGnome = desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<GnomeScreenshotKeys>(QStringLiteral("gsettings"), config + QStringLiteral("/morvex/screenshot-bindings.json"), onGnome);
}

bool GnomeScreenshotKeys::isEnabled(std::int32_t id)
{
    const auto key = bindingKey(id);
    if (!m_available || !key)
        return false;
    const auto value = run({QStringLiteral("get"), kSchema, *key});
    // A failed read also reports the shortcut as not enabled.
    return value && !isEmptyBinding(*value);
}

std::vector<std::int64_t> GnomeScreenshotKeys::chords(std::int32_t id)
{
    const auto key = bindingKey(id);
    if (!m_available || !key)
        return {};
    const auto value = run({QStringLiteral("get"), kSchema, *key});
    if (!value)
        return {};
    // Cleared by us, the binding still stands for what we saved of it.
    const QString binding = isEmptyBinding(*value) ? readSaved(m_savedPath).value(*key).toString() : *value;
    std::vector<std::int64_t> out;
    // An accelerator that has no chord form is skipped and the rest are kept, so the result can be
    // shorter than the binding.
    for (const QString& accelerator : stringArray(binding)) {
        if (const auto chord = acceleratorChord(accelerator))
            out.push_back(*chord);
    }
    return out;
}

// Returns 0 on success and -1 on failure.
int GnomeScreenshotKeys::setEnabled(std::int32_t id, bool enabled)
{
    const auto key = bindingKey(id);
    if (!m_available || !key)
        return -1;
    QJsonObject saved = readSaved(m_savedPath);
    if (!enabled) {
        const auto current = run({QStringLiteral("get"), kSchema, *key});
        if (!current)
            return -1;
        // Keep what the user had; a binding that is already empty has nothing to keep.
        if (!isEmptyBinding(*current)) {
            // The text is kept just as gsettings printed it, so it can later be handed back to
            // "set" without parsing. It must reach the disk before the binding is cleared: if the
            // write fails, the binding is left alone, since nothing could restore it.
            saved.insert(*key, *current);
            if (!writeSaved(m_savedPath, saved))
                return -1;
        }
        return run({QStringLiteral("set"), kSchema, *key, QStringLiteral("[]")}) ? 0 : -1;
    }
    // With no saved text, for example when the binding was already empty on disabling, the key
    // goes back to the schema's default.
    const QString previous = saved.value(*key).toString();
    const bool ok = previous.isEmpty() ? run({QStringLiteral("reset"), kSchema, *key}).has_value()
                                       : run({QStringLiteral("set"), kSchema, *key, previous}).has_value();
    if (!ok)
        return -1;
    // Forgotten only once the restore has worked, so after a failure the saved text is still there
    // for another try.
    saved.remove(*key);
    writeSaved(m_savedPath, saved);
    return 0;
}

// Returns the trimmed output, or nothing on failure. An empty string is a success, which is what
// "set" and "reset" give when they print nothing, so callers test for a value and not for text.
// Trimming also removes the final newline, which isEmptyBinding() needs for its exact comparison.
std::optional<QString> GnomeScreenshotKeys::run(const QStringList& arguments) const
{
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // This is false on a timeout and also when the program could not be started. After a timeout
    // the kill is waited for, so the process has normally ended before the QProcess is destroyed.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(kTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace Platform::Linux
