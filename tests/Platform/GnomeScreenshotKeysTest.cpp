/*
 * Exercises switching GNOME's screenshot shortcuts off and on, and reading them as key chords,
 * against a shell script that plays gsettings. The script keeps one file per key in a temporary
 * store, so the tests set up a binding by writing that file and check the outcome by reading it
 * back. Bindings that were switched off are saved in a separate JSON file, which is how a second
 * object built on the same paths can restore them.
 */
#include "Platform/KeyCodes.h"
#include "Platform/Linux/GnomeScreenshotKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::Linux::GnomeScreenshotKeys;
using Chords = std::vector<std::int64_t>;
namespace Modifier = Platform::ChordModifier;

constexpr std::int64_t chord(std::uint32_t keyCode, std::uint32_t modifiers = 0)
{
    // The key code fills the low 16 bits and the modifiers start at bit 16, so key 21 with
    // modifier bits m is 21 + m * 65536.
    return std::int64_t(keyCode) | std::int64_t(modifiers) << 16;
}
constexpr std::uint32_t kPrint = Platform::kPrintScreenKeyCode;

// A stand-in gsettings over one file per key, logging each call's arguments one per line.
constexpr char kScript[] = R"(#!/bin/sh
store="$(dirname "$0")/store"
for a in "$@"; do printf '%s\n' "$a" >> "$store/log"; done
[ "$2" = org.gnome.shell.keybindings ] || exit 1
case "$1" in
list-keys) [ -e "$store/no-keys" ] && exit 0; printf 'screenshot\nshow-screenshot-ui\nscreenshot-window\ntoggle-overview\n' ;;
get) cat "$store/$3" || exit 1 ;;
set) printf '%s\n' "$4" > "$store/$3" ;;
reset) cp "$store/$3.default" "$store/$3" ;;
*) exit 1 ;;
esac
)";

// Each test gets its own folder with a fresh script, store and saved file, so nothing carries over
// between tests.
class GnomeScreenshotKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("store"));
        QFile script(program());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kScript);
        script.close();
        // The script must be closed before it is run, since Linux refuses to execute a file that
        // is open for writing, and it needs the owner's execute bit to start at all.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // GNOME's own defaults.
        for (const auto& [key, binding] : {std::pair{"screenshot", "['<Shift>Print']"}, std::pair{"show-screenshot-ui", "['Print']"},
                 std::pair{"screenshot-window", "['<Alt>Print']"}}) {
            write(QLatin1String(key), QLatin1String(binding));
            // The script's reset command copies this second file over the first, so a test may
            // overwrite the binding and still get the default back.
            write(QLatin1String(key) + QStringLiteral(".default"), QLatin1String(binding));
        }
    }

    QString program() const { return dir.filePath(QStringLiteral("gsettings")); }
    // SetUp does not create config/morvex, so the first save has to make the folders itself.
    QString savedPath() const { return dir.filePath(QStringLiteral("config/morvex/screenshot-bindings.json")); }
    // Objects made in one test share the program and the saved file, so a second make() stands for
    // a later run of the application.
    GnomeScreenshotKeys make(bool onGnome = true) const { return GnomeScreenshotKeys(program(), savedPath(), onGnome); }

    void write(const QString& key, const QString& value) const
    {
        QFile file(dir.filePath(QStringLiteral("store/") + key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value.toUtf8() + '\n');
    }
    QString read(const QString& key) const
    {
        QFile file(dir.filePath(QStringLiteral("store/") + key));
        // A missing file reads as an empty string, which differs from the cleared binding "[]".
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir;
};

TEST_F(GnomeScreenshotKeysTest, OffClearsTheBindingAndOnWritesTheUsersOwnBack)
{
    // A binding with spaces and quotes must reach gsettings as one argument.
    const QString custom = QStringLiteral("['<Shift>Print', '<Super><Shift>s']");
    write(QStringLiteral("screenshot"), custom);
    auto keys = make();
    ASSERT_TRUE(keys.available());
    // In these tests id 28 stands for screenshot, 30 for show-screenshot-ui and 184 for
    // screenshot-window.
    EXPECT_TRUE(keys.isEnabled(28));

    EXPECT_EQ(keys.setEnabled(28, false), 0);
    EXPECT_EQ(read(QStringLiteral("screenshot")), QStringLiteral("[]"));
    EXPECT_FALSE(keys.isEnabled(28));
    EXPECT_TRUE(keys.isEnabled(30)) << "only the one binding changes";

    // A later run gives back what an earlier one took.
    auto later = make();
    EXPECT_EQ(later.setEnabled(28, true), 0);
    EXPECT_EQ(read(QStringLiteral("screenshot")), custom);
    EXPECT_TRUE(later.isEnabled(28));
}

TEST_F(GnomeScreenshotKeysTest, SwitchingOffTwiceKeepsTheFirstSavedBinding)
{
    write(QStringLiteral("screenshot-window"), QStringLiteral("['<Alt>Print']"));
    auto keys = make();
    EXPECT_EQ(keys.setEnabled(184, false), 0);
    // The second call finds "[]" in the store. Saving that over the first saved binding would lose
    // the user's keys, and switching on would then restore nothing.
    EXPECT_EQ(keys.setEnabled(184, false), 0);
    EXPECT_EQ(keys.setEnabled(184, true), 0);
    EXPECT_EQ(read(QStringLiteral("screenshot-window")), QStringLiteral("['<Alt>Print']"));
}

TEST_F(GnomeScreenshotKeysTest, OnWithoutASavedBindingRestoresTheDesktopDefault)
{
    // The key is emptied directly in the store, so no saved binding exists and switching on has
    // only the default to fall back to. "@as []" is how gsettings prints an empty list of strings.
    write(QStringLiteral("show-screenshot-ui"), QStringLiteral("@as []"));
    auto keys = make();
    EXPECT_FALSE(keys.isEnabled(30));
    EXPECT_EQ(keys.setEnabled(30, true), 0);
    EXPECT_EQ(read(QStringLiteral("show-screenshot-ui")), QStringLiteral("['Print']"));
}

TEST_F(GnomeScreenshotKeysTest, UnavailableElsewhere)
{
    EXPECT_FALSE(make(false).available());
    // The script creates the log on its first call, so its absence proves that not even a query
    // was run.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("store/log")))) << "nothing runs off GNOME";

    // With this marker file list-keys succeeds but prints nothing, as a desktop that has the
    // schema without these keys would. A zero exit code alone must not count as available.
    write(QStringLiteral("no-keys"), {});
    auto withoutKeys = make();
    EXPECT_FALSE(withoutKeys.available());
    EXPECT_NE(withoutKeys.setEnabled(28, false), 0);
    EXPECT_TRUE(withoutKeys.chords(28).empty());
    // The refused call must leave the binding untouched.
    EXPECT_EQ(read(QStringLiteral("screenshot")), QStringLiteral("['<Shift>Print']"));

    GnomeScreenshotKeys missing(dir.filePath(QStringLiteral("no-such-program")), savedPath(), true);
    EXPECT_FALSE(missing.available());
}

TEST_F(GnomeScreenshotKeysTest, UnknownIdsAreRefused)
{
    auto keys = make();
    // 29 lies between two known ids, so a range check would not be enough to refuse it.
    EXPECT_NE(keys.setEnabled(29, false), 0);
    EXPECT_FALSE(keys.isEnabled(29));
    EXPECT_TRUE(keys.chords(29).empty());
}

TEST_F(GnomeScreenshotKeysTest, ChordsAreTheBindingsAsTheyStand)
{
    struct Case {
        const char* binding;
        Chords chords;
    };
    // <Control> and <Primary> map to command, <Alt> to option and <Super> to control. Each list
    // element is judged alone: in the <Hyper> row three of four are skipped, for an unmapped
    // modifier, an unmapped key and a missing key, and only Print remains.
    const Case cases[] = {
        {"['<Shift>Print']", {chord(kPrint, Modifier::shift)}},
        {"['Print']", {chord(kPrint)}},
        {"['<Primary><Alt>r']", {chord(15, Modifier::command | Modifier::option)}},
        {"['<Super>s']", {chord(1, Modifier::control)}},
        {"['<Control><Shift>4']", {chord(21, Modifier::command | Modifier::shift)}},
        // Modifier names in any case, an upper-case key name, double quotes.
        {"[\"<ctrl><SHIFT>S\"]", {chord(1, Modifier::command | Modifier::shift)}},
        {"['<Alt>F13', 'KP_1']", {chord(105, Modifier::option), chord(83)}},
        // A modifier or key we have no chord for cannot clash with one of ours.
        {"['<Hyper>Print', 'XF86Tools', '<Shift>', 'Print']", {chord(kPrint)}},
        {"['']", {}},
        {"@as []", {}},
    };
    auto keys = make();
    for (const Case& c : cases) {
        // One object serves every row, so chords() has to read the store afresh on each call.
        write(QStringLiteral("screenshot"), QLatin1String(c.binding));
        EXPECT_EQ(keys.chords(28), c.chords) << c.binding;
    }
}

TEST_F(GnomeScreenshotKeysTest, ABindingWeClearedStillMatchesWhatItHeld)
{
    write(QStringLiteral("show-screenshot-ui"), QStringLiteral("['<Control><Shift>4', 'Print']"));
    const Chords bound{chord(21, Modifier::command | Modifier::shift), chord(kPrint)};
    auto keys = make();
    EXPECT_EQ(keys.setEnabled(30, false), 0);
    // The store now holds "[]", so these chords can only come from the saved binding.
    EXPECT_EQ(keys.chords(30), bound);
    EXPECT_EQ(make().chords(30), bound) << "a later run holds it as well";

    EXPECT_EQ(keys.setEnabled(30, true), 0);
    EXPECT_EQ(keys.chords(30), bound);

    // Cleared by the user, it is bound to nothing.
    write(QStringLiteral("show-screenshot-ui"), QStringLiteral("@as []"));
    // The key was switched on again before this, so the earlier saved binding must no longer
    // count. Otherwise a list the user emptied would still report the old chords.
    EXPECT_TRUE(keys.chords(30).empty());
}

} // namespace
