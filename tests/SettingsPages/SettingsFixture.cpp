/*
 * Builds the surroundings the settings pages are tested in: real managers and a history store over
 * fake platform services, with outward calls replaced by recorders or canned answers. SetUp
 * creates the managers, then puts raw pointers to them and the callbacks into env, from which a
 * page is built. The fixture keeps ownership, so pages have to go before it is torn down. The
 * callbacks read the fixture's fields when called, so a test can change an answer after SetUp. The
 * Gestures functions work the controls by mouse click or by the signal a choice sends.
 */
#include "SettingsFixture.h"

#include "Platform/Services.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

void SettingsFixture::SetUp()
{
    ASSERT_TRUE(historyRoot.isValid());
    Preferences::registerDefaults(defaults());
    updates = std::make_unique<UpdateManager>(updater());
    systemShortcuts = std::make_unique<SystemShortcutManager>();
    hotkeys = std::make_unique<GlobalHotkeyManager>();
    // Registration changes reach the desktop's own shortcuts through this callback. It uses
    // systemShortcuts, which therefore has to exist before any chord is registered and has to
    // outlive hotkeys.
    hotkeys->setSystemChordSync([this] { systemShortcuts->syncOwnership(); });
    history = std::make_unique<CaptureHistoryStore>(CaptureHistoryStore::Options{historyRoot.path(), nullptr});

    env.defaults = &defaults();
    env.updates = updates.get();
    env.hotkeys = hotkeys.get();
    env.systemShortcuts = systemShortcuts.get();
    env.history = history.get();
    env.confirmer = confirmer;
    env.presentHistory = [this] { ++historyPresented; };
    env.previewShutter = [this](CaptureSound sound) { previewedSounds.push_back(sound); };
    env.openFeedback = [this] { ++feedbackOpened; };
    env.folderChooser = folderChooser;
    env.revealInFileManager = [this](const QString& path) { revealed.append(path); };
    env.mainWallpaper = [this](int maxPixelSize) {
        ++wallpaperRequests;
        EXPECT_EQ(maxPixelSize, 480);
        return QtFuture::makeReadyFuture(wallpaper);
    };
    env.chooseColor = [this](const QColor&, QWidget*) { return pickedColor; };
    env.keyboardSettings = DesktopKeyboardSettings(
        [this](const QString& name) { return installedPrograms.contains(name) ? QStringLiteral("/usr/bin/") + name : QString(); },
        [this](const QString& program, const QStringList& arguments, std::function<void(bool)> outcome) {
            // The start is noted before its outcome is told, and the outcome comes inside the same
            // call. A program fails when its bare name is listed: /usr/bin/systemsettings is
            // looked up as systemsettings.
            startedPrograms.emplace_back(program, arguments);
            outcome(!failingPrograms.contains(QFileInfo(program).fileName()));
        });
    env.heicAvailable = true;
    env.reduceMotion = true;
}

void SettingsFixture::TearDown()
{
    // Widgets a test left for deferred deletion go before the services they point to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Destroyed here rather than with the fixture, while systemShortcuts, which its sync callback
    // uses, is still alive.
    hotkeys.reset();
}

Platform::DefaultsStore& SettingsFixture::defaults() const
{
    return Platform::services().get<Platform::DefaultsStore>();
}

Platform::Fake::FakeSoftwareUpdater& SettingsFixture::updater() const
{
    return Platform::services().get<Platform::Fake::FakeSoftwareUpdater>();
}

QUuid SettingsFixture::addCapture(bool saved)
{
    CaptureResult result;
    result.id = QUuid::createUuid();
    result.image = QImage(8, 6, QImage::Format_RGB32);
    result.image.fill(Qt::darkCyan);
    result.mode = CaptureMode::area;
    result.date = QDateTime::currentDateTimeUtc();
    const std::optional<QString> file = saved ? std::optional<QString>(historyRoot.filePath(result.id.toString(QUuid::WithoutBraces) + QStringLiteral(".png"))) : std::nullopt;
    history->record(result, file, std::nullopt);
    // If the entry is not listed within 15 seconds the expectation fails, but the id is still
    // returned.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return history->entry(result.id).has_value(); }, 15000));
    return result.id;
}

QImage SettingsFixture::render(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/SegmentedPicker.h"

#include <QTest>

namespace Gestures {

void click(QWidget& widget, QPoint at)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at == QPoint(-1, -1) ? widget.rect().center() : at);
}

void choose(PopUpButton& menu, const QVariant& tag)
{
    const int index = menu.findData(tag);
    ASSERT_GE(index, 0) << "no item for " << tag.toString().toStdString();
    menu.setCurrentIndex(index);
    // Sent by hand so that listeners for a user's choice run as well as those for a changed index.
    emit menu.activated(index);
}

void chooseSegment(SegmentedPicker& picker, const QString& tag)
{
    for (int i = 0; i < picker.options().size(); ++i) {
        if (picker.options()[i].tag == tag) {
            click(picker, picker.segmentRect(i).center());
            return;
        }
    }
    ADD_FAILURE() << "no segment for " << tag.toStdString();
}

} // namespace Gestures
