// The bindings of the settings pages to the defaults and the update manager, as tables.

#include "SettingsFixture.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/PopUpButton.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/AppearanceSettings.h"
#include "Settings/Pages/CaptureSettings.h"
#include "Settings/Pages/GeneralSettings.h"

#include <QLabel>

namespace K = PreferenceKeys;
using Mode = GeneralSettings::UpdateMode;

namespace {

using SettingsBindingsTest = SettingsFixture;

// These tests run tables of values through the settings bindings and compare what is stored with
// what is read back. The capture and appearance bindings are static functions that take the
// defaults, so they are tested without a page. The update mode is derived from two flags of the
// update manager, so its tests keep one General page open and check that its menu and footer
// follow. Where a table is called steps, each row starts from what the row before it stored, so
// the order of its rows matters.
TEST_F(SettingsBindingsTest, UpdateModeReadsTheTwoFlagsAndChecksOffIsManual)
{
    const struct {
        bool checks;
        bool downloads;
        Mode mode;
        const char* menu;
    } cases[] = {
        // This build installs nothing: downloading on its own or asking first is one choice.
        {true, true, Mode::automatic, "Once a Day"},
        {true, false, Mode::askFirst, "Once a Day"},
        {false, true, Mode::manual, "Manually"},
        {false, false, Mode::manual, "Manually"},
    };
    // Built once, before the loop, so each row reaches the page as a change and not as its initial
    // state.
    GeneralSettings page(env);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + (c.downloads ? " (downloads on)" : ""));
        // The page is not involved in these writes. Downloads matter only while checks are on:
        // with checks off, either value of the downloads flag reads as manual.
        updates->setAutomaticallyChecksForUpdates(c.checks);
        updates->setAutomaticallyDownloadsUpdates(c.downloads);
        EXPECT_EQ(page.updateMode(), c.mode);
        // A change made elsewhere shows at once in the menu and the footer.
        EXPECT_EQ(page.updateModeMenu().currentText(), QString::fromLatin1(c.menu));
        // Only the start is compared, as the footer goes on after the description of the mode.
        EXPECT_TRUE(page.updateFooter().text().startsWith(GeneralSettings::updateModeDescription(c.mode)));
    }
}

TEST_F(SettingsBindingsTest, WritingAnUpdateModeSetsChecksFirstThenDownloads)
{
    const struct {
        Mode mode;
        bool checks;
        bool downloads;
    } cases[] = {{Mode::askFirst, true, false}, {Mode::manual, false, false}};
    GeneralSettings page(env);
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.mode).toStdString());
        // Start from the opposite of what the mode sets, so both writes change something.
        updates->setAutomaticallyChecksForUpdates(!c.checks);
        updates->setAutomaticallyDownloadsUpdates(!c.downloads);
        std::vector<std::pair<bool, bool>> seen;
        // Both flags are read at each signal, which makes the order of the writes visible. For
        // askFirst they start as (false, true), then read (true, true) and (true, false).
        // Connecting after the setup writes keeps those out of the record.
        const auto watch = QObject::connect(updates.get(), &UpdateManager::automaticSettingsChanged, [&] {
            seen.emplace_back(updates->automaticallyChecksForUpdates(), updates->automaticallyDownloadsUpdates());
        });
        Gestures::choose(page.updateModeMenu(), rawValue(c.mode));
        // The lambda holds a reference to this round's vector, so it must be disconnected before
        // the next round's setup writes emit the signal again.
        QObject::disconnect(watch);
        // An assertion, since the two lines below index both entries.
        ASSERT_EQ(seen.size(), 2U);
        EXPECT_EQ(seen[0], std::make_pair(c.checks, !c.downloads)) << "the checks flag is written first";
        EXPECT_EQ(seen[1], std::make_pair(c.checks, c.downloads));
        EXPECT_EQ(updater().checksAutomatically, c.checks);
        EXPECT_EQ(updater().downloadsAutomatically, c.downloads);
    }
    // The last row chose manual, so the footer holds the manual text followed by the privacy
    // sentence, compared in full here.
    EXPECT_EQ(page.updateFooter().text(),
              "Morvex won't check for updates on its own. Your screenshots and recognized text always stay on this computer.");
}

TEST_F(SettingsBindingsTest, FormatSelectionAutoKeepsTheStoredFormat)
{
    // Auto is a flag of its own beside the stored format. Choosing jpeg and then auto sets the
    // flag and leaves jpeg stored; choosing png clears the flag and replaces the format.
    const struct {
        const char* choose;
        const char* selection;
        bool autoFormat;
        const char* stored;
    } steps[] = {
        {"jpeg", "jpeg", false, "jpeg"},
        {"auto", "auto", true, "jpeg"}, // the last explicit format stays for later
        {"png", "png", false, "png"},
        {"auto", "auto", true, "png"},
        {"tiff", "tiff", false, "tiff"},
    };
    // With nothing chosen yet the selection is png, not auto.
    EXPECT_EQ(CaptureSettings::formatSelection(defaults()), "png");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.choose);
        CaptureSettings::setFormatSelection(defaults(), QString::fromLatin1(step.choose));
        EXPECT_EQ(CaptureSettings::formatSelection(defaults()), QString::fromLatin1(step.selection));
        EXPECT_EQ(defaults().boolValue(K::saveFormatAuto), step.autoFormat);
        EXPECT_EQ(defaults().string(K::imageFormat), QString::fromLatin1(step.stored));
    }
}

TEST_F(SettingsBindingsTest, AfterCaptureSwitchesEachOwnOneBit)
{
    const auto copy = AfterCaptureActions::copyToClipboard();
    const auto editor = AfterCaptureActions::openEditor();
    const auto save = AfterCaptureActions::saveToFolder();
    // The value is a set of bits: copy is 1, editor 2, save 4. From the default of 1, editor on
    // gives 3, copy off 2, editor off 0, save on 4, copy on 5, editor on 7 and copy off 6, so each
    // switch leaves the other two bits alone.
    const struct {
        AfterCaptureActions action;
        bool on;
        qint64 stored;
    } steps[] = {
        {editor, true, 3}, {copy, false, 2}, {editor, false, 0}, {save, true, 4}, {copy, true, 5}, {editor, true, 7}, {copy, false, 6},
    };
    EXPECT_EQ(defaults().integer(K::afterCaptureActions), 1);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stored);
        CaptureSettings::setAction(defaults(), step.action, step.on);
        EXPECT_EQ(defaults().integer(K::afterCaptureActions), step.stored);
        EXPECT_EQ(CaptureSettings::action(defaults(), step.action), step.on);
    }
    // Bits that mean nothing here are left as they are.
    defaults().set(K::afterCaptureActions, qint64(64 + 1));
    CaptureSettings::setAction(defaults(), save, true);
    EXPECT_EQ(defaults().integer(K::afterCaptureActions), 64 + 1 + 4);
    EXPECT_TRUE(CaptureSettings::action(defaults(), copy));
    EXPECT_FALSE(CaptureSettings::action(defaults(), editor));
}

TEST_F(SettingsBindingsTest, BackdropColourIsStoredAsOpaqueUpperCaseHex)
{
    // A hue of 0.5 is half way round the colour circle, which at full saturation and value is
    // cyan, #00FFFF.
    const struct {
        QColor picked;
        const char* stored;
    } cases[] = {
        {QColor(0x12, 0xAB, 0xEF), "#12ABEF"},
        {QColor(255, 0, 0, 128), "#FF0000"}, // half transparent: stored opaque
        {QColor::fromHsvF(0.5F, 1, 1), "#00FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        AppearanceSettings::setBackdropColor(defaults(), c.picked);
        EXPECT_EQ(defaults().string(K::windowBackdropColorHex), QString::fromLatin1(c.stored));
        EXPECT_EQ(AppearanceSettings::backdropColor(defaults()).rgb(), QColor(QString::fromLatin1(c.stored)).rgb());
        // Checked on its own because QColor::rgb() reports full opacity whatever the colour's
        // alpha is, so the comparison above cannot notice a transparent result.
        EXPECT_EQ(AppearanceSettings::backdropColor(defaults()).alpha(), 255);
    }
    // Text that is no colour can still end up in the defaults; reading it falls back to black
    // instead of returning an invalid QColor.
    defaults().set(K::windowBackdropColorHex, QStringLiteral("not a colour"));
    EXPECT_EQ(AppearanceSettings::backdropColor(defaults()), QColor(Qt::black));
}

} // namespace
