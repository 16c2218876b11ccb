/*
 * Turns key presses into chords, packs chords into one integer and back, and renders them as
 * labels or Qt key sequences. A press enters through fromKeyEvent, which searches the platform key
 * table; labels and shortcuts go the other way, from key code to table entry or to one of two maps
 * built from that table. A translator installed at application start puts the Super name into Qt's
 * own texts, so the label code needs no replacing of its own.
 */
#include "Models/KeyCombo.h"

#include "Platform/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTranslator>

#include <array>

namespace {

// What Shift gives on the US layout, so a recorded Shift+4 is still the 4 key.
constexpr std::array<std::pair<int, std::uint32_t>, 22> kShiftedKeys{{
    {Qt::Key_Exclam, 18}, {Qt::Key_At, 19}, {Qt::Key_NumberSign, 20}, {Qt::Key_Dollar, 21},
    {Qt::Key_Percent, 23}, {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26}, {Qt::Key_Asterisk, 28},
    {Qt::Key_ParenLeft, 25}, {Qt::Key_ParenRight, 29}, {Qt::Key_Underscore, 27}, {Qt::Key_Plus, 24},
    {Qt::Key_BraceLeft, 33}, {Qt::Key_BraceRight, 30}, {Qt::Key_Bar, 42}, {Qt::Key_Colon, 41},
    {Qt::Key_QuoteDbl, 39}, {Qt::Key_Less, 43}, {Qt::Key_Greater, 47}, {Qt::Key_Question, 44},
    {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backtab, 48},
}};

using Platform::KeyCodeEntry;
using Platform::KeyCodeKind;

const KeyCodeEntry* entry(std::uint32_t keyCode)
{
    return Platform::findKeyCode(keyCode);
}

// Qt writes the Super key as "Meta" in the key text it shows (menu shortcuts, chord labels); this
// desktop, like most Linux desktops, calls it Super. Qt looks its modifier names up through
// the application's translators, so one that names that key is enough, everywhere.
class KeyNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Only this one text is answered. The null string returned otherwise sends Qt on to the
        // next translator, so other translations keep working.
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Meta") == 0)
            return QStringLiteral("Super");
        return {};
    }
    // No translation file is loaded, so the base class would report an empty translator, which
    // installTranslator does not count as a successful install.
    bool isEmpty() const override { return false; }
};

void installKeyNames()
{
    QCoreApplication::installTranslator(new KeyNames(QCoreApplication::instance())); // owned by the application
}

QString keyText(int qtKey)
{
    return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

// Inverse of the mapping in fromKeyEvent; the two must stay in step, or a recorded chord would
// show and trigger with other modifiers.
Qt::KeyboardModifiers qtModifiers(std::uint32_t carbon)
{
    Qt::KeyboardModifiers mods;
    if (carbon & KeyCombo::control)
        mods |= Qt::MetaModifier;
    if (carbon & KeyCombo::option)
        mods |= Qt::AltModifier;
    if (carbon & KeyCombo::shift)
        mods |= Qt::ShiftModifier;
    if (carbon & KeyCombo::command)
        mods |= Qt::ControlModifier;
    return mods;
}

// The character the key types without modifiers, upper-cased.
std::optional<QString> layoutLabel(const KeyCodeEntry* e)
{
    if (!e || (e->kind != KeyCodeKind::character && e->kind != KeyCodeKind::keypadCharacter))
        return std::nullopt;
    return QString(QChar(char16_t(e->qtKey))).toUpper();
}

} // namespace

// As soon as an application object exists, in Morvex and in every program built on its chords.
Q_COREAPP_STARTUP_FUNCTION(installKeyNames)

std::optional<KeyCombo> KeyCombo::fromStored(std::int64_t value)
{
    // The low 16 bits are the key code, the next 32 the modifiers: 0x50003 gives key code 3 and
    // modifiers 5.
    if (value < 1)
        return std::nullopt;
    // Bits above 47 cannot be modifier bits; they are dropped.
    return KeyCombo{std::uint32_t(value & 0xFFFF), std::uint32_t((value >> 16) & 0xFFFFFFFF)};
}

std::int64_t KeyCombo::stored() const
{
    // The mask keeps a wide key code from spilling into the modifier bits. Key code 0 without
    // modifiers packs to 0, which fromStored reads as no chord.
    return std::int64_t(keyCode & 0xFFFF) | (std::int64_t(carbonModifiers) << 16);
}

std::optional<KeyCombo> KeyCombo::fromKeyEvent(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    std::optional<std::uint32_t> code;
    for (const KeyCodeEntry& e : Platform::keyCodeTable()) {
        // The keypad flag must agree because Qt reports the same key for a digit on the keypad and
        // on the top row. The first matching entry wins.
        if (e.qtKey == event.key() && (e.kind == KeyCodeKind::keypadCharacter) == keypad) {
            code = e.keyCode;
            break;
        }
    }
    // Tried only when the table has no match: Shift+4 arrives as Key_Dollar, becomes key code 21,
    // and still gets its shift bit below.
    if (!code) {
        for (const auto& [qtKey, keyCode] : kShiftedKeys) {
            if (qtKey == event.key() && !keypad) {
                code = keyCode;
                break;
            }
        }
    }
    if (!code)
        return std::nullopt;
    std::uint32_t carbon = 0;
    if (mods & Qt::MetaModifier)
        carbon += control;
    if (mods & Qt::AltModifier)
        carbon += option;
    if (mods & Qt::ShiftModifier)
        carbon += shift;
    if (mods & Qt::ControlModifier)
        carbon += command;
    return KeyCombo{*code, carbon};
}

QString KeyCombo::modifierSymbols() const
{
    const Qt::KeyboardModifiers mods = qtModifiers(carbonModifiers);
    if (!mods)
        return {};
    // The desktop's text of the modifiers alone: a full sequence less its key.
    const QString withKey = QKeySequence(QKeyCombination(mods, Qt::Key_A)).toString(QKeySequence::NativeText);
    // The sequence ends in the single letter A; cutting it keeps the joining plus, so Ctrl+Shift+A
    // leaves "Ctrl+Shift+" and displayLabel can append the key label directly.
    return withKey.left(withKey.size() - 1);
}

QString KeyCombo::keyLabel() const
{
    const auto& special = specialKeyLabels();
    if (const auto it = special.find(keyCode); it != special.end())
        return it->second;
    if (const auto number = functionKeyNumber())
        return QStringLiteral("F") + QString::number(*number);
    return layoutLabel(entry(keyCode)).value_or(QStringLiteral("?"));
}

QString KeyCombo::displayLabel() const
{
    return modifierSymbols() + keyLabel();
}

std::optional<int> KeyCombo::functionKeyNumber() const
{
    const auto& codes = functionKeyCodes();
    const auto it = codes.find(keyCode);
    return it == codes.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<QKeySequence> KeyCombo::keyboardShortcut() const
{
    const KeyCodeEntry* e = entry(keyCode);
    Qt::KeyboardModifiers mods = qtModifiers(carbonModifiers);
    int key = 0;
    if (e && e->kind == KeyCodeKind::named) {
        key = e->qtKey;
    } else if (const auto number = functionKeyNumber()) {
        // Undoes the numbering of functionKeyCodes: number 5 gives Key_F1 + 4, which is Key_F5.
        key = Qt::Key_F1 + *number - 1;
    } else if (const auto label = layoutLabel(e); label && label->toLower().size() == 1) {
        key = e->qtKey;
        if (e->kind == KeyCodeKind::keypadCharacter)
            mods |= Qt::KeypadModifier;
    } else {
        // Label-only and unknown keys end here, as does a character whose upper case takes more
        // than one letter, so a chord can have a label yet no shortcut.
        return std::nullopt;
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

const std::map<std::uint32_t, QString>& KeyCombo::specialKeyLabels()
{
    // Built once, on first use; should a key code repeat in the table, emplace keeps its first
    // entry.
    static const std::map<std::uint32_t, QString> labels = [] {
        std::map<std::uint32_t, QString> out;
        for (const KeyCodeEntry& e : Platform::keyCodeTable()) {
            if (e.kind == KeyCodeKind::named || e.kind == KeyCodeKind::labelOnly)
                out.emplace(e.keyCode, keyText(e.qtKey));
        }
        return out;
    }();
    return labels;
}

const std::map<std::uint32_t, int>& KeyCombo::functionKeyCodes()
{
    static const std::map<std::uint32_t, int> codes = [] {
        std::map<std::uint32_t, int> out;
        for (const KeyCodeEntry& e : Platform::keyCodeTable()) {
            if (e.kind == KeyCodeKind::function)
                out.emplace(e.keyCode, e.qtKey - Qt::Key_F1 + 1);
        }
        return out;
    }();
    return codes;
}

