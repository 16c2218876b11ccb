// The Capture page over fakes: each control and the key it writes, the format and quality
// rows, the self-timer footer and the save folder.

#include "SettingsFixture.h"

#include "DesignSystem/FormTextField.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/ThemeSlider.h"
#include "DesignSystem/ToggleSwitch.h"
#include "Platform/DefaultsStore.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Settings/Pages/CaptureSettings.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace K = PreferenceKeys;

namespace {

// Tests the Capture page in both directions: a control is worked and its key read back from the
// store, or a key is set and the control must follow. Pages are built from the fixture's env,
// whose fields, such as heicAvailable and defaults, are set before the page that depends on them
// is made. The folder tests go through a fake chooser whose answer is filled in first, then check
// the store, the folder button and the problem text together. A refused folder must leave both the
// store and the page with the one they had.
class CaptureSettingsTest : public SettingsFixture {
protected:
    // Each of these switches has its preference key as object name, so one string finds both the
    // switch and its stored value.
    ToggleSwitch& toggle(CaptureSettings& page, const QString& name) const
    {
        auto* found = page.findChild<ToggleSwitch*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return *found;
    }
    // Reads the data behind the items in menu order, so the expectations do not hang on the
    // visible wording.
    static QStringList formatTags(const PopUpButton& menu)
    {
        QStringList tags;
        for (int i = 0; i < menu.count(); ++i)
            tags.append(menu.itemData(i).toString());
        return tags;
    }
};

TEST_F(CaptureSettingsTest, WithNothingStoredShowsTheRegisteredDefaults)
{
    CaptureSettings page(env);
    EXPECT_TRUE(page.actionSwitch(AfterCaptureActions::copyToClipboard()).isChecked());
    EXPECT_FALSE(page.actionSwitch(AfterCaptureActions::openEditor()).isChecked());
    EXPECT_FALSE(page.actionSwitch(AfterCaptureActions::saveToFolder()).isChecked());
    EXPECT_TRUE(toggle(page, K::showCursorInCapture).isChecked());
    EXPECT_FALSE(toggle(page, K::freezeScreenDuringSelection).isChecked());
    EXPECT_TRUE(toggle(page, K::escCopiesAndCloses).isChecked());
    EXPECT_TRUE(toggle(page, K::previewsFollowMouse).isChecked());
    EXPECT_FALSE(toggle(page, K::retinaDownscale).isChecked());
    EXPECT_EQ(page.selfTimerMenu().currentText(), "5 seconds");
    EXPECT_EQ(page.formatMenu().currentText(), "PNG");
    // isHidden() is used because the page is never shown: isVisible() would be false for the row
    // in either case.
    EXPECT_TRUE(page.qualityRow().isHidden());
    EXPECT_EQ(page.templateField().text(), "Screenshot %Y-%m-%d at %H.%M.%S");
    EXPECT_EQ(page.saveFolder(), Preferences::defaultSaveDirectory());
    EXPECT_EQ(page.folderButton().text(), "Morvex");
    EXPECT_EQ(page.folderButton().toolTip(), QDir::toNativeSeparators(Preferences::defaultSaveDirectory()));
    EXPECT_TRUE(page.folderProblem().text().isEmpty());
}

TEST_F(CaptureSettingsTest, EachSwitchWritesItsKey)
{
    CaptureSettings page(env);
    for (const QString& key : {K::showCursorInCapture, K::freezeScreenDuringSelection, K::escCopiesAndCloses,
                               K::previewsFollowMouse, K::retinaDownscale}) {
        SCOPED_TRACE(key.toStdString());
        // Kept so that both directions are tried: the click must store the opposite value, and
        // setting the old one back must move the switch again.
        const bool before = defaults().boolValue(key);
        Gestures::click(toggle(page, key));
        EXPECT_EQ(defaults().storedObject(key), QVariant(!before));
        defaults().set(key, before); // and a change made elsewhere shows
        EXPECT_EQ(toggle(page, key).isChecked(), before);
    }
    // The after-capture switches share one integer.
    const struct {
        AfterCaptureActions action;
        qint64 stored;
    } steps[] = {{AfterCaptureActions::openEditor(), 3}, {AfterCaptureActions::copyToClipboard(), 2}, {AfterCaptureActions::openEditor(), 0}};
    // Each action is one bit and a click flips just its own. The registered start is
    // copyToClipboard alone, 1; openEditor makes it 1 + 2 = 3; turning copyToClipboard off leaves
    // 2; turning openEditor off leaves 0.
    for (const auto& step : steps) {
        Gestures::click(page.actionSwitch(step.action));
        EXPECT_EQ(defaults().integer(K::afterCaptureActions), step.stored);
    }
    for (const auto action : {AfterCaptureActions::copyToClipboard(), AfterCaptureActions::openEditor(), AfterCaptureActions::saveToFolder()})
        EXPECT_FALSE(page.actionSwitch(action).isChecked());
}

TEST_F(CaptureSettingsTest, FormatMenuOffersHeicOnlyWhenItCanBeWrittenAndShowsQualityForLossyChoices)
{
    {
        CaptureSettings page(env);
        EXPECT_EQ(formatTags(page.formatMenu()), QStringList({"auto", "", "png", "jpeg", "heic", "tiff"}));
    }
    // The flag is changed before each page is built. It goes back to true before the page called
    // lossy, whose steps choose heic.
    env.heicAvailable = false;
    CaptureSettings page(env);
    EXPECT_EQ(formatTags(page.formatMenu()), QStringList({"auto", "", "png", "jpeg", "tiff"}));
    env.heicAvailable = true;
    CaptureSettings lossy(env);

    const struct {
        const char* choose;
        bool autoFormat;
        const char* stored;
        bool quality;
    } steps[] = {
        {"tiff", false, "tiff", false},
        {"auto", true, "tiff", true}, // the explicit format stays stored
        {"png", false, "png", false},
        {"heic", false, "heic", true},
        {"jpeg", false, "jpeg", true},
        {"tiff", false, "tiff", false},
    };
    // The order matters, as each step starts from what the last one stored. Tiff is stored first,
    // so auto can be seen to keep it: the menu then says auto and shows the quality although tiff
    // alone would not. Choosing png afterwards has to turn the automatic format off again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.choose);
        Gestures::choose(lossy.formatMenu(), QString::fromLatin1(step.choose));
        EXPECT_EQ(defaults().boolValue(K::saveFormatAuto), step.autoFormat);
        EXPECT_EQ(defaults().string(K::imageFormat), QString::fromLatin1(step.stored));
        EXPECT_EQ(!lossy.qualityRow().isHidden(), step.quality);
        EXPECT_EQ(lossy.formatMenu().currentData().toString(), QString::fromLatin1(step.choose));
    }
    // A stored format of no kind selects nothing and shows no quality.
    defaults().set(K::imageFormat, QStringLiteral("webp"));
    // The last step chose tiff, which left the automatic format off, so the unknown format alone
    // decides what is shown here.
    EXPECT_EQ(lossy.formatMenu().currentIndex(), -1);
    EXPECT_TRUE(lossy.qualityRow().isHidden());
}

TEST_F(CaptureSettingsTest, QualityLabelIsTheTruncatedPercentage)
{
    // The label cuts and does not round: 0.999 gives 99% and 0.6789 gives 67%. A bare cut is not
    // enough, though: 0.57 * 100 comes out just under 57 in binary floating point and would read
    // 56%, yet 57% is expected.
    const struct {
        double quality;
        const char* label;
    } cases[] = {{0.9, "90%"}, {0.3, "30%"}, {1.0, "100%"}, {0.57, "57%"}, {0.999, "99%"}, {0.305, "30%"}, {0.6789, "67%"}};
    for (const auto& c : cases)
        EXPECT_EQ(CaptureSettings::qualityLabel(c.quality), QString::fromLatin1(c.label)) << c.quality;

    // Stored before the page is built, so that the quality row with its slider is on view; the
    // registered PNG would hide it.
    defaults().set(K::imageFormat, QStringLiteral("jpeg"));
    CaptureSettings page(env);
    // Sized and shown first, so that the layout has given the slider its width, on which the press
    // positions below depend.
    page.resize(900, 600);
    page.show();
    EXPECT_EQ(page.qualityText().text(), "90%");
    ThemeSlider& slider = page.qualitySlider();
    // Pressed at its left end: the lowest quality the page offers.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, slider.height() / 2));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, slider.height() / 2));
    EXPECT_DOUBLE_EQ(defaults().doubleValue(K::jpegQuality), 0.3);
    EXPECT_EQ(page.qualityText().text(), "30%");
    // width() - 1 is the last pixel inside the slider, and it must give the full 1.0, not a little
    // less.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, slider.height() / 2));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, slider.height() / 2));
    EXPECT_DOUBLE_EQ(defaults().doubleValue(K::jpegQuality), 1.0);
    EXPECT_EQ(page.qualityText().text(), "100%");
}

TEST_F(CaptureSettingsTest, SelfTimerMenuAndItsFooterNameTheChordInUse)
{
    CaptureSettings page(env);
    Gestures::choose(page.selfTimerMenu(), qint64(10));
    EXPECT_EQ(defaults().storedObject(K::selfTimerSeconds), QVariant(qint64(10)));
    const QString start = QStringLiteral("Capture the full screen after a countdown — time to line up the shot. ");
    // Kept for the check further down: once the chord is cleared, its old label must no longer
    // stand in the footer.
    const QString standard = hotkeyCombo(HotkeyAction::selfTimer, defaults())->displayLabel();
    EXPECT_EQ(page.selfTimerFooterText().text(), start + QStringLiteral("Trigger with ") + standard + QLatin1Char('.'));

    const KeyCombo f9{101, 0};
    // The footer has to follow the chord while the page is open, as nothing here builds it again.
    setHotkeyCombo(HotkeyAction::selfTimer, f9, defaults());
    EXPECT_EQ(page.selfTimerFooterText().text(), start + QStringLiteral("Trigger with F9."));

    // Cleared: it says there is none, rather than naming a chord that does nothing.
    setHotkeyCombo(HotkeyAction::selfTimer, std::nullopt, defaults());
    EXPECT_EQ(page.selfTimerFooterText().text(), start + QStringLiteral("It has no shortcut now; give it one under Shortcuts."));
    EXPECT_FALSE(page.selfTimerFooterText().text().contains(standard));

    defaults().set(K::selfTimerSeconds, qint64(7));
    EXPECT_EQ(page.selfTimerMenu().currentIndex(), -1) << "a value it does not offer selects nothing";
}

TEST_F(CaptureSettingsTest, TemplateIsStoredAsTyped)
{
    CaptureSettings page(env);
    page.templateField().clear();
    QTest::keyClicks(&page.templateField(), QStringLiteral("Shot %H"));
    // What is stored is the template itself, with %H left as it is and not replaced by an hour.
    EXPECT_EQ(defaults().string(K::fileNameTemplate), "Shot %H");
}

TEST_F(CaptureSettingsTest, ATemplateWhoseNamesAreTooLongIsSaidToBeShortened)
{
    CaptureSettings page(env);
    EXPECT_FALSE(page.templateNote().isVisibleTo(&page)) << "the registered template fits";
    page.templateField().clear();
    // 250 letters and ".png" make 254 bytes, which still fits into 255. The note is therefore
    // about what a second file of the same name has to add.
    QTest::keyClicks(&page.templateField(), QString(250, QLatin1Char('x')));
    EXPECT_TRUE(page.templateNote().isVisibleTo(&page)) << "its second file of a day would not fit";
    EXPECT_TRUE(page.templateNote().text().contains(QStringLiteral("255 bytes"))) << qPrintable(page.templateNote().text());
    // Select all, so that the typing replaces the long text. The note has to go as soon as the
    // names fit again.
    QTest::keyClick(&page.templateField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&page.templateField(), QStringLiteral("Shot %Y"));
    EXPECT_FALSE(page.templateNote().isVisibleTo(&page));
}

TEST_F(CaptureSettingsTest, AChosenFolderIsStoredForSavingAndShownAtOnce)
{
    CaptureSettings page(env);
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    // An empty answer stands for a chooser closed without a choice.
    folderChooser->answer = std::nullopt;
    page.chooseFolder();
    EXPECT_FALSE(defaults().isStored(K::saveLocationBookmark)) << "cancelled";

    folderChooser->answer = chosen.path();
    page.chooseFolder();
    // A new Preferences over the same store resolves the folder from what was stored, not from
    // what the page remembers.
    EXPECT_EQ(Preferences(defaults()).resolvedSaveDirectory(), chosen.path());
    EXPECT_EQ(page.folderButton().text(), QFileInfo(chosen.path()).fileName());
    EXPECT_EQ(page.folderButton().toolTip(), QDir::toNativeSeparators(chosen.path()));
    EXPECT_FALSE(page.folderProblem().isVisibleTo(&page));

    Gestures::click(page.folderButton());
    // Exactly one path is expected, so choosing the folder must not have revealed it already; only
    // the click on the button does.
    EXPECT_EQ(revealed, QStringList{chosen.path()});
    // A new page resolves the folder afresh.
    EXPECT_EQ(CaptureSettings(env).saveFolder(), chosen.path());
}

TEST_F(CaptureSettingsTest, AFolderThatCannotBeUsedIsNotTakenAndThePageSaysWhy)
{
    CaptureSettings page(env);
    page.show();
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // Three kinds of unusable answer: a plain file, a path that does not exist and a relative one.
    // They share the same outcome: nothing is stored, the default folder stays, and the page names
    // the problem.
    for (const QString& path : {file, root.filePath(QStringLiteral("gone")), QStringLiteral("relative/folder")}) {
        SCOPED_TRACE(path.toStdString());
        folderChooser->answer = path;
        page.chooseFolder();
        EXPECT_FALSE(defaults().isStored(K::saveLocationBookmark));
        EXPECT_EQ(page.saveFolder(), Preferences::defaultSaveDirectory());
        EXPECT_EQ(page.folderButton().text(), "Morvex");
        EXPECT_TRUE(page.folderProblem().isVisibleTo(&page));
        EXPECT_TRUE(page.folderProblem().text().contains(QStringLiteral("can't save into")));
        EXPECT_TRUE(page.folderProblem().text().endsWith(QStringLiteral("Saving stays in “Morvex”.")));
    }
    // A good choice afterwards takes the message away.
    folderChooser->answer = root.path();
    page.chooseFolder();
    EXPECT_FALSE(page.folderProblem().isVisibleTo(&page));
}

TEST_F(CaptureSettingsTest, AFolderThatCannotBeRememberedIsNotTakenAndThePageSaysWhy)
{
    // A settings file that cannot be written: its folder is a file.
    QTemporaryDir root;
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QFile(blocked).open(QIODevice::WriteOnly);
    Platform::DefaultsStore unwritable(blocked + QStringLiteral("/defaults.json"));
    Preferences::registerDefaults(unwritable);
    QTemporaryDir previous;
    // The value can be read back from this store even though its file cannot be written, so the
    // page opens on this folder. It differs from the default, which tells keeping the old folder
    // apart from falling back.
    unwritable.set(K::saveLocationBookmark, Preferences::saveFolderBookmark(previous.path()));
    // The page works on this local store, which is declared before it and so outlives it.
    env.defaults = &unwritable;
    CaptureSettings page(env);
    page.show();
    ASSERT_EQ(page.saveFolder(), previous.path());

    QTemporaryDir chosen;
    folderChooser->answer = chosen.path();
    page.chooseFolder();
    // Both the store and the page must still name the previous folder: a choice that could not be
    // written down is not used for the running session either.
    EXPECT_EQ(Preferences(unwritable).resolvedSaveDirectory(), previous.path()) << "saving keeps the folder it had";
    EXPECT_EQ(page.saveFolder(), previous.path());
    EXPECT_TRUE(page.folderProblem().isVisibleTo(&page));
    // Not the "can't save into" message: the chosen folder itself is usable, and it is remembering
    // it that failed.
    EXPECT_TRUE(page.folderProblem().text().contains(QStringLiteral("couldn't remember")));
}

} // namespace
