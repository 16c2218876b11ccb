/*
 * Maps stored key codes to X keysyms and Qt keys through one constant table, which callers may
 * walk whole or search by code. Codes stand for positions on a US keyboard and follow no
 * alphabetical or numerical order: 22 is the 6 key and 23 the 5 key, so a code can't be computed
 * from its character and has to be looked up. The table never changes after it is built, so
 * reading it needs no lock.
 */
#include "Platform/KeyCodes.h"

#include <Qt>

#include <array>

namespace Platform {

namespace {

// Key codes of key positions (US layout) to X keysyms and Qt keys.
const std::array kKeyCodes{
    KeyCodeEntry{0, 'a', Qt::Key_A, KeyCodeKind::character},
    KeyCodeEntry{1, 's', Qt::Key_S, KeyCodeKind::character},
    KeyCodeEntry{2, 'd', Qt::Key_D, KeyCodeKind::character},
    KeyCodeEntry{3, 'f', Qt::Key_F, KeyCodeKind::character},
    KeyCodeEntry{4, 'h', Qt::Key_H, KeyCodeKind::character},
    KeyCodeEntry{5, 'g', Qt::Key_G, KeyCodeKind::character},
    KeyCodeEntry{6, 'z', Qt::Key_Z, KeyCodeKind::character},
    KeyCodeEntry{7, 'x', Qt::Key_X, KeyCodeKind::character},
    KeyCodeEntry{8, 'c', Qt::Key_C, KeyCodeKind::character},
    KeyCodeEntry{9, 'v', Qt::Key_V, KeyCodeKind::character},
    KeyCodeEntry{11, 'b', Qt::Key_B, KeyCodeKind::character},
    KeyCodeEntry{12, 'q', Qt::Key_Q, KeyCodeKind::character},
    KeyCodeEntry{13, 'w', Qt::Key_W, KeyCodeKind::character},
    KeyCodeEntry{14, 'e', Qt::Key_E, KeyCodeKind::character},
    KeyCodeEntry{15, 'r', Qt::Key_R, KeyCodeKind::character},
    KeyCodeEntry{16, 'y', Qt::Key_Y, KeyCodeKind::character},
    KeyCodeEntry{17, 't', Qt::Key_T, KeyCodeKind::character},
    KeyCodeEntry{18, '1', Qt::Key_1, KeyCodeKind::character},
    KeyCodeEntry{19, '2', Qt::Key_2, KeyCodeKind::character},
    KeyCodeEntry{20, '3', Qt::Key_3, KeyCodeKind::character},
    KeyCodeEntry{21, '4', Qt::Key_4, KeyCodeKind::character},
    KeyCodeEntry{22, '6', Qt::Key_6, KeyCodeKind::character},
    KeyCodeEntry{23, '5', Qt::Key_5, KeyCodeKind::character},
    KeyCodeEntry{24, '=', Qt::Key_Equal, KeyCodeKind::character},
    KeyCodeEntry{25, '9', Qt::Key_9, KeyCodeKind::character},
    KeyCodeEntry{26, '7', Qt::Key_7, KeyCodeKind::character},
    KeyCodeEntry{27, '-', Qt::Key_Minus, KeyCodeKind::character},
    KeyCodeEntry{28, '8', Qt::Key_8, KeyCodeKind::character},
    KeyCodeEntry{29, '0', Qt::Key_0, KeyCodeKind::character},
    KeyCodeEntry{30, ']', Qt::Key_BracketRight, KeyCodeKind::character},
    KeyCodeEntry{31, 'o', Qt::Key_O, KeyCodeKind::character},
    KeyCodeEntry{32, 'u', Qt::Key_U, KeyCodeKind::character},
    KeyCodeEntry{33, '[', Qt::Key_BracketLeft, KeyCodeKind::character},
    KeyCodeEntry{34, 'i', Qt::Key_I, KeyCodeKind::character},
    KeyCodeEntry{35, 'p', Qt::Key_P, KeyCodeKind::character},
    KeyCodeEntry{36, 0xff0d, Qt::Key_Return, KeyCodeKind::named},
    KeyCodeEntry{37, 'l', Qt::Key_L, KeyCodeKind::character},
    KeyCodeEntry{38, 'j', Qt::Key_J, KeyCodeKind::character},
    KeyCodeEntry{39, '\'', Qt::Key_Apostrophe, KeyCodeKind::character},
    KeyCodeEntry{40, 'k', Qt::Key_K, KeyCodeKind::character},
    KeyCodeEntry{41, ';', Qt::Key_Semicolon, KeyCodeKind::character},
    KeyCodeEntry{42, '\\', Qt::Key_Backslash, KeyCodeKind::character},
    KeyCodeEntry{43, ',', Qt::Key_Comma, KeyCodeKind::character},
    KeyCodeEntry{44, '/', Qt::Key_Slash, KeyCodeKind::character},
    KeyCodeEntry{45, 'n', Qt::Key_N, KeyCodeKind::character},
    KeyCodeEntry{46, 'm', Qt::Key_M, KeyCodeKind::character},
    KeyCodeEntry{47, '.', Qt::Key_Period, KeyCodeKind::character},
    KeyCodeEntry{48, 0xff09, Qt::Key_Tab, KeyCodeKind::named},
    KeyCodeEntry{49, ' ', Qt::Key_Space, KeyCodeKind::named},
    KeyCodeEntry{50, '`', Qt::Key_QuoteLeft, KeyCodeKind::character},
    KeyCodeEntry{51, 0xff08, Qt::Key_Backspace, KeyCodeKind::named},
    KeyCodeEntry{53, 0xff1b, Qt::Key_Escape, KeyCodeKind::named},
    KeyCodeEntry{65, 0xffae, Qt::Key_Period, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{67, 0xffaa, Qt::Key_Asterisk, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{69, 0xffab, Qt::Key_Plus, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{75, 0xffaf, Qt::Key_Slash, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{76, 0xff8d, Qt::Key_Enter, KeyCodeKind::labelOnly},
    KeyCodeEntry{78, 0xffad, Qt::Key_Minus, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{81, 0xffbd, Qt::Key_Equal, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{82, 0xffb0, Qt::Key_0, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{83, 0xffb1, Qt::Key_1, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{84, 0xffb2, Qt::Key_2, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{85, 0xffb3, Qt::Key_3, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{86, 0xffb4, Qt::Key_4, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{87, 0xffb5, Qt::Key_5, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{88, 0xffb6, Qt::Key_6, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{89, 0xffb7, Qt::Key_7, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{91, 0xffb8, Qt::Key_8, KeyCodeKind::keypadCharacter},
    KeyCodeEntry{92, 0xffb9, Qt::Key_9, KeyCodeKind::keypadCharacter},
    // The key in the Help position of a full-size keyboard is Insert on a PC keyboard.
    KeyCodeEntry{114, 0xff63, Qt::Key_Insert, KeyCodeKind::labelOnly},
    KeyCodeEntry{kPrintScreenKeyCode, 0xff61, Qt::Key_Print, KeyCodeKind::named},
    KeyCodeEntry{115, 0xff50, Qt::Key_Home, KeyCodeKind::named},
    KeyCodeEntry{116, 0xff55, Qt::Key_PageUp, KeyCodeKind::named},
    KeyCodeEntry{117, 0xffff, Qt::Key_Delete, KeyCodeKind::named},
    KeyCodeEntry{119, 0xff57, Qt::Key_End, KeyCodeKind::named},
    KeyCodeEntry{121, 0xff56, Qt::Key_PageDown, KeyCodeKind::named},
    KeyCodeEntry{123, 0xff51, Qt::Key_Left, KeyCodeKind::named},
    KeyCodeEntry{124, 0xff53, Qt::Key_Right, KeyCodeKind::named},
    KeyCodeEntry{125, 0xff54, Qt::Key_Down, KeyCodeKind::named},
    KeyCodeEntry{126, 0xff52, Qt::Key_Up, KeyCodeKind::named},
    KeyCodeEntry{122, 0xffbe, Qt::Key_F1, KeyCodeKind::function},
    KeyCodeEntry{120, 0xffbf, Qt::Key_F2, KeyCodeKind::function},
    KeyCodeEntry{99, 0xffc0, Qt::Key_F3, KeyCodeKind::function},
    KeyCodeEntry{118, 0xffc1, Qt::Key_F4, KeyCodeKind::function},
    KeyCodeEntry{96, 0xffc2, Qt::Key_F5, KeyCodeKind::function},
    KeyCodeEntry{97, 0xffc3, Qt::Key_F6, KeyCodeKind::function},
    KeyCodeEntry{98, 0xffc4, Qt::Key_F7, KeyCodeKind::function},
    KeyCodeEntry{100, 0xffc5, Qt::Key_F8, KeyCodeKind::function},
    KeyCodeEntry{101, 0xffc6, Qt::Key_F9, KeyCodeKind::function},
    KeyCodeEntry{109, 0xffc7, Qt::Key_F10, KeyCodeKind::function},
    KeyCodeEntry{103, 0xffc8, Qt::Key_F11, KeyCodeKind::function},
    KeyCodeEntry{111, 0xffc9, Qt::Key_F12, KeyCodeKind::function},
    KeyCodeEntry{105, 0xffca, Qt::Key_F13, KeyCodeKind::function},
    KeyCodeEntry{107, 0xffcb, Qt::Key_F14, KeyCodeKind::function},
    KeyCodeEntry{113, 0xffcc, Qt::Key_F15, KeyCodeKind::function},
    KeyCodeEntry{106, 0xffcd, Qt::Key_F16, KeyCodeKind::function},
    KeyCodeEntry{64, 0xffce, Qt::Key_F17, KeyCodeKind::function},
    KeyCodeEntry{79, 0xffcf, Qt::Key_F18, KeyCodeKind::function},
    KeyCodeEntry{80, 0xffd0, Qt::Key_F19, KeyCodeKind::function},
    KeyCodeEntry{90, 0xffd1, Qt::Key_F20, KeyCodeKind::function},
};

} // namespace

// For searches by something other than the key code, such as from a keysym or Qt key back to a
// code. The Qt key alone does not settle the row: Qt::Key_1 stands at code 18 with keysym '1' and
// again at code 83 with keysym 0xffb1, on the keypad. Compare the keysym or the kind as well where
// the two must be told apart.
std::span<const KeyCodeEntry> keyCodeTable()
{
    // The span refers to the table itself, not a copy, and stays valid as long as the program
    // runs. Its length is deduced from the rows, so a new row needs no count changed anywhere.
    return kKeyCodes;
}

// The pointer leads into the constant table: the caller must not free it and may keep it. Code 36
// gives the Return row with keysym 0xff0d and kind named, while 76, the keypad's Enter, gives
// 0xff8d and labelOnly. Code 0 is a real key, A, so zero can't serve as a mark for no key; only a
// null result tells that a code is unknown.
const KeyCodeEntry* findKeyCode(std::uint32_t keyCode)
{
    // A plain scan, because the rows are grouped by sort of key and not sorted by code: 114 is
    // followed by 108 and then 115, and a binary search would miss rows.
    for (const KeyCodeEntry& e : kKeyCodes) {
        // The first match wins, so each code may stand in one row only; a second row with the same
        // code would never be found here, though it would still show in keyCodeTable(). Print
        // Screen relies on this: its made-up code 108 must stay unused by the other rows.
        if (e.keyCode == keyCode)
            return &e;
    }
    // The codes have gaps, such as 10 and 52, and a stored chord may hold any number, so callers
    // must test for null before they read the entry.
    return nullptr;
}

} // namespace Platform
