#include "Platform/Linux/GnomeScreenshotKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::Linux::GnomeScreenshotKeys;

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
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char* key : {"screenshot", "show-screenshot-ui", "screenshot-window"}) {
            write(QLatin1String(key), QStringLiteral("['Print']"));
            write(QLatin1String(key) + QStringLiteral(".default"), QStringLiteral("['Print']"));
        }
    }

    QString program() const { return dir.filePath(QStringLiteral("gsettings")); }
    QString savedPath() const { return dir.filePath(QStringLiteral("config/morvex/screenshot-bindings.json")); }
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
    EXPECT_EQ(keys.setEnabled(184, false), 0);
    EXPECT_EQ(keys.setEnabled(184, true), 0);
    EXPECT_EQ(read(QStringLiteral("screenshot-window")), QStringLiteral("['<Alt>Print']"));
}

TEST_F(GnomeScreenshotKeysTest, OnWithoutASavedBindingRestoresTheDesktopDefault)
{
    write(QStringLiteral("show-screenshot-ui"), QStringLiteral("@as []"));
    auto keys = make();
    EXPECT_FALSE(keys.isEnabled(30));
    EXPECT_EQ(keys.setEnabled(30, true), 0);
    EXPECT_EQ(read(QStringLiteral("show-screenshot-ui")), QStringLiteral("['Print']"));
}

TEST_F(GnomeScreenshotKeysTest, UnavailableElsewhere)
{
    EXPECT_FALSE(make(false).available());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("store/log")))) << "nothing runs off GNOME";

    write(QStringLiteral("no-keys"), {});
    auto withoutKeys = make();
    EXPECT_FALSE(withoutKeys.available());
    EXPECT_NE(withoutKeys.setEnabled(28, false), 0);
    EXPECT_EQ(read(QStringLiteral("screenshot")), QStringLiteral("['Print']"));

    GnomeScreenshotKeys missing(dir.filePath(QStringLiteral("no-such-program")), savedPath(), true);
    EXPECT_FALSE(missing.available());
}

TEST_F(GnomeScreenshotKeysTest, UnknownIdsAreRefused)
{
    auto keys = make();
    EXPECT_NE(keys.setEnabled(29, false), 0);
    EXPECT_FALSE(keys.isEnabled(29));
}

} // namespace
