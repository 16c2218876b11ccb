#pragma once

#include <cstdint>
#include <span>

namespace Platform {

// Modifier bits of a chord's stored form.
namespace ChordModifier {
inline constexpr std::uint32_t command = 0x100; // Ctrl
inline constexpr std::uint32_t shift = 0x200; // Shift
inline constexpr std::uint32_t option = 0x800; // Alt
inline constexpr std::uint32_t control = 0x1000; // Super
} // namespace ChordModifier

// Print Screen has no key code of its own; it takes an unused one among the function keys.
inline constexpr std::uint32_t kPrintScreenKeyCode = 108;

// How a key is named, and whether it can be a menu key equivalent by name.
enum class KeyCodeKind { character, keypadCharacter, named, labelOnly, function };

// One key position: its key code in a chord's stored form (the US-layout position), the X
// keysym it carries there and the Qt key.
struct KeyCodeEntry {
    std::uint32_t keyCode;
    std::uint32_t keysym;
    int qtKey;
    KeyCodeKind kind;
};

// The one table of key codes; ordered by nothing in particular.
std::span<const KeyCodeEntry> keyCodeTable();
// The entry of a key code, or null.
const KeyCodeEntry* findKeyCode(std::uint32_t keyCode);

} // namespace Platform
