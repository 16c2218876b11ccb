#pragma once

#include "Platform/KeyCodes.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QKeyEvent;

// A chord: the key code of a physical key position plus the modifier bits, kept in one integer
// (key code + modifiers << 16) in the defaults. On Linux command is Ctrl, option is Alt,
// control is Super and shift is Shift; labels use the desktop's own key text, with the Super
// key called Super (Qt's own texts say Meta).
struct KeyCombo {
    static constexpr std::uint32_t command = Platform::ChordModifier::command;
    static constexpr std::uint32_t shift = Platform::ChordModifier::shift;
    static constexpr std::uint32_t option = Platform::ChordModifier::option;
    static constexpr std::uint32_t control = Platform::ChordModifier::control;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    bool operator==(const KeyCombo&) const = default;

    // Nothing for 0 or below.
    static std::optional<KeyCombo> fromStored(std::int64_t value);
    std::int64_t stored() const;

    // The chord of a key press; nothing when the key has no key code here.
    static std::optional<KeyCombo> fromKeyEvent(const QKeyEvent& event);

    QString modifierSymbols() const;
    QString keyLabel() const;
    // modifierSymbols directly followed by keyLabel.
    QString displayLabel() const;
    std::optional<int> functionKeyNumber() const;
    // The menu key equivalent, or nothing when the key cannot be one.
    std::optional<QKeySequence> keyboardShortcut() const;

    static const std::map<std::uint32_t, QString>& specialKeyLabels();
    static const std::map<std::uint32_t, int>& functionKeyCodes();
};

template <>
struct std::hash<KeyCombo> {
    std::size_t operator()(const KeyCombo& combo) const noexcept
    {
        return std::hash<std::uint64_t>()((std::uint64_t(combo.carbonModifiers) << 32) | combo.keyCode);
    }
};
