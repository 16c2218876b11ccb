/*
 * Pins the forms a key chord can take: one stored integer, a text label, a QKeySequence and a
 * chord made from a QKeyEvent. The modifiers translate the same way in each: command is Ctrl,
 * control is Super (Qt's Meta) and option is Alt. The key code stands for a key and not for the
 * character typed, so Key_4 and Key_Dollar both become key code 21.
 */
#include "Models/KeyCombo.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kCommandShift = KeyCombo::command | KeyCombo::shift;

TEST(KeyCombo, StoredFormPacksKeyCodeAndModifiers)
{
    // 50331669 is 0x03000015: the low part, 0x15, is key code 21 and the bits above it are command
    // and shift. In the same way 402653199 below is 0x1800000F, key code 15 with control and
    // option.
    const auto combo = KeyCombo::fromStored(50331669);
    // Stops the test here if there is no combo, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->keyCode, 21u);
    EXPECT_EQ(combo->carbonModifiers, kCommandShift);
    EXPECT_EQ(combo->stored(), 50331669);
    EXPECT_EQ((KeyCombo{15, KeyCombo::control | KeyCombo::option}.stored()), 402653199);
}

TEST(KeyCombo, ZeroAndNegativeValuesAreNoChord)
{
    // Taken bit by bit, 0 would be key code 0 without modifiers, which is the A key on its own. It
    // is read as no chord instead.
    EXPECT_FALSE(KeyCombo::fromStored(0));
    EXPECT_FALSE(KeyCombo::fromStored(-50331669));
}

TEST(KeyCombo, ModifierBitsBeyondThirtyTwoAreDropped)
{
    // The value of the first test with bit 50 set as well; the extra bit must vanish and leave key
    // 21 with command and shift.
    const auto combo = KeyCombo::fromStored((std::int64_t(1) << 50) | 50331669);
    ASSERT_TRUE(combo);
    EXPECT_EQ(*combo, (KeyCombo{21, kCommandShift}));
}

TEST(KeyCombo, LabelsUseTheDesktopKeyText)
{
    struct Case {
        KeyCombo combo;
        const char* label;
    };
    // The label lists Super, Ctrl, Alt, Shift and then the key, in whatever order the flags were
    // combined. An unknown key code, 0x7F here, shows as a question mark.
    const Case cases[] = {
        {{21, kCommandShift}, "Ctrl+Shift+4"},
        {{15, KeyCombo::control | KeyCombo::option}, "Super+Alt+R"},
        {{96, KeyCombo::command}, "Ctrl+F5"},
        {{105, KeyCombo::command}, "Ctrl+F13"},
        {{76, 0}, "Enter"},
        {{36, 0}, "Return"},
        {{49, KeyCombo::shift}, "Shift+Space"},
        {{117, 0}, "Del"},
        {{123, KeyCombo::option}, "Alt+Left"},
        {{114, 0}, "Ins"},
        {{Platform::kPrintScreenKeyCode, KeyCombo::shift}, "Shift+Print"},
        {{33, KeyCombo::command}, "Ctrl+["},
        {{0, KeyCombo::control | KeyCombo::option | KeyCombo::shift | KeyCombo::command}, "Super+Ctrl+Alt+Shift+A"},
        // Bits that are no modifier are carried along and left out of the label.
        {{0, KeyCombo::command | 0x4}, "Ctrl+A"},
        {{0x7F, KeyCombo::command}, "Ctrl+?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.combo.displayLabel(), QString::fromUtf8(c.label)) << c.combo.keyCode;
}

TEST(KeyCombo, FunctionKeyNumbers)
{
    // The codes do not run in step with the numbers: 122 is F1, 105 is F13 and 90 is F20, so no
    // fixed offset turns one into the other.
    EXPECT_EQ((KeyCombo{122, 0}.functionKeyNumber()), 1);
    EXPECT_EQ((KeyCombo{105, 0}.functionKeyNumber()), 13);
    EXPECT_EQ((KeyCombo{90, 0}.functionKeyNumber()), 20);
    EXPECT_FALSE((KeyCombo{21, 0}.functionKeyNumber()));
    EXPECT_EQ(KeyCombo::functionKeyCodes().size(), 20u);
    EXPECT_EQ(KeyCombo::specialKeyLabels().size(), 17u); // with Print Screen
}

TEST(KeyCombo, MenuKeyEquivalents)
{
    struct Case {
        KeyCombo combo;
        QKeySequence expected;
    };
    // The keypad's 1 must keep KeypadModifier in its sequence, or it would be the same as the 1 of
    // the main row.
    const Case cases[] = {
        {{21, kCommandShift}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_4)},
        {{0, KeyCombo::control}, QKeySequence(Qt::META | Qt::Key_A)},
        {{105, KeyCombo::command}, QKeySequence(Qt::CTRL | Qt::Key_F13)},
        {{36, KeyCombo::option}, QKeySequence(Qt::ALT | Qt::Key_Return)},
        {{126, 0}, QKeySequence(Qt::Key_Up)},
        {{Platform::kPrintScreenKeyCode, KeyCombo::option}, QKeySequence(Qt::ALT | Qt::Key_Print)},
        {{83, KeyCombo::command}, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1))},
    };
    for (const Case& c : cases) {
        const auto shortcut = c.combo.keyboardShortcut();
        ASSERT_TRUE(shortcut) << c.combo.keyCode;
        EXPECT_EQ(*shortcut, c.expected) << c.combo.keyCode;
    }
    // Keypad Enter and the Help-position key are labelled but have no key equivalent; an
    // unknown key has neither.
    for (const std::uint32_t keyCode : {76u, 114u, 0x7Fu})
        EXPECT_FALSE((KeyCombo{keyCode, KeyCombo::command}.keyboardShortcut())) << keyCode;
}

TEST(KeyCombo, FromKeyEventKeepsThePhysicalKey)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyCombo> expected;
    };
    // KeypadModifier chooses the key code (83 for the keypad's 1) but is not kept among the
    // modifiers, which stay 0. A key without a code, such as VolumeUp, gives no combo even with
    // Ctrl held.
    const Case cases[] = {
        {Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier, KeyCombo{21, kCommandShift}},
        // Shift+4 arrives as a dollar sign on a US layout.
        {Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier, KeyCombo{21, kCommandShift}},
        {Qt::Key_R, Qt::MetaModifier | Qt::AltModifier, KeyCombo{15, KeyCombo::control | KeyCombo::option}},
        {Qt::Key_1, Qt::KeypadModifier, KeyCombo{83, 0}},
        {Qt::Key_F13, Qt::NoModifier, KeyCombo{105, 0}},
        {Qt::Key_Print, Qt::NoModifier, KeyCombo{Platform::kPrintScreenKeyCode, 0}},
        {Qt::Key_VolumeUp, Qt::ControlModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        // Built without a native scan code, so the result has to come from the Qt key and the
        // modifiers alone.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyCombo::fromKeyEvent(event), c.expected) << c.key;
    }
}

} // namespace
