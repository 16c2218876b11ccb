#pragma once

#include "Platform/KeyCodes.h"

#include <array>
#include <cstdint>

// The keys a selection session takes while it is live, registered as system-wide keys because
// the overlay never has the keyboard focus: Esc with any mix of the four modifiers (the capture
// chord's modifiers may still be down), Return, keypad Enter and Space without modifiers.
namespace SelectionSessionKeys {

inline constexpr std::uint32_t escKey = 53;
inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t keypadEnterKey = 76;
inline constexpr std::uint32_t spaceKey = 49;

struct Key {
    std::uint32_t keyCode;
    std::uint32_t modifiers;
};

// Every combination of command, shift, option and control: entry i has bit 0 of i as command,
// bit 1 as shift, bit 2 as option, bit 3 as control.
inline constexpr std::array<std::uint32_t, 16> escapeModifierMasks = [] {
    using namespace Platform::ChordModifier;
    std::array<std::uint32_t, 16> masks{};
    for (std::uint32_t i = 0; i < masks.size(); ++i)
        masks[i] = ((i & 1) ? command : 0) | ((i & 2) ? shift : 0) | ((i & 4) ? option : 0) | ((i & 8) ? control : 0);
    return masks;
}();

// Esc with each mask in mask order, then Return, keypad Enter and Space.
inline constexpr std::array<Key, 19> keyList = [] {
    std::array<Key, 19> keys{};
    for (std::size_t i = 0; i < escapeModifierMasks.size(); ++i)
        keys[i] = {escKey, escapeModifierMasks[i]};
    keys[16] = {returnKey, 0};
    keys[17] = {keypadEnterKey, 0};
    keys[18] = {spaceKey, 0};
    return keys;
}();

// A registration id per chord, since one owner's ids must differ: the key code in the low 16
// bits and the modifiers above them.
constexpr std::uint32_t id(const Key& key) { return (key.modifiers << 16) | key.keyCode; }
constexpr std::uint32_t keyCode(std::uint32_t id) { return id & 0xFFFF; }

} // namespace SelectionSessionKeys
