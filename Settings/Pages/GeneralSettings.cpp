/*
 * Builds the General page and keeps its controls in step with the state behind them. User actions
 * go out to the defaults store, the update manager or the login and editor helpers; changes come
 * back through notifications and signals to the refresh methods, which read the current state
 * afresh and touch only the controls. The update mode and the update row are refreshed separately,
 * since one follows the automatic settings and the other the status of a check.
 */
#include "Settings/Pages/GeneralSettings.h"

#include "App/Services/UpdateManager.h"
#include "DesignSystem/FormButton.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/RingSpinner.h"
#include "DesignSystem/SegmentedPicker.h"
#include "DesignSystem/Theme.h"
#include "DesignSystem/ToggleSwitch.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/AboutFooter.h"
#include "Settings/Pages/FormRow.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"
#include "Settings/Pages/SettingsForm.h"
#include "Utilities/DefaultImageEditor.h"
#include "Utilities/LaunchAtLogin.h"
#include "Utilities/RelativeDateText.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace K = PreferenceKeys;

namespace {

QString soundTitle(CaptureSound sound)
{
    switch (sound) {
    case CaptureSound::none: return QStringLiteral("None");
    case CaptureSound::apple: return QStringLiteral("Desktop");
    case CaptureSound::pop: return QStringLiteral("Pop");
    }
    return {};
}

} // namespace

// The controls are created without a parent and get one when the rows and layouts take them in.
// The shutter picker starts null because its options have to be built first.
GeneralSettings::GeneralSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment), m_launchAtLogin(new ToggleSwitch), m_defaultEditor(new ToggleSwitch),
      m_shutterSound(nullptr), m_toastSound(new ToggleSwitch), m_updateMode(new PopUpButton),
      m_versionLine(FormText::make(QStringLiteral("Morvex ") + AboutFooter::version())),
      m_caption(FormText::caption(QString(), FormText::Tone::secondary, false)), m_updateControls(new QStackedWidget),
      m_checkNow(new FormButton(QStringLiteral("Check Now"))),
      m_spinner(new RingSpinner(Theme::Colors::textSecondary(), 16, 2)),
      m_update(new FormButton(QStringLiteral("Update"), FormButton::Role::prominent))
{
    setObjectName(QStringLiteral("generalSettings"));
    for (ToggleSwitch* toggle : {m_launchAtLogin, m_defaultEditor, m_toastSound})
        toggle->setReduceMotion(m_env.reduceMotion);
    m_spinner->setReduceMotion(m_env.reduceMotion);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_defaultEditor->setObjectName(QStringLiteral("defaultEditor"));
    m_toastSound->setObjectName(QStringLiteral("playToastSound"));
    m_updateMode->setObjectName(QStringLiteral("updateMode"));
    m_checkNow->setObjectName(QStringLiteral("checkNow"));
    m_update->setObjectName(QStringLiteral("updateNow"));
    m_spinner->setObjectName(QStringLiteral("updateSpinner"));

    // Each option's tag is the sound's raw value, the same string kept under captureSound, so a
    // tag can be stored and compared as it is.
    QVector<SegmentedPicker::Option> sounds;
    for (const CaptureSound sound : allCases<CaptureSound>())
        sounds.append({soundTitle(sound), rawValue(sound)});
    m_shutterSound = new SegmentedPicker(sounds);
    m_shutterSound->setObjectName(QStringLiteral("shutterSound"));
    m_shutterSound->setFixedWidth(m_shutterSound->sizeHint().width());
    // Only the offered modes become items. The automatic mode has none, so refreshUpdateMode maps
    // it to an offered one before selecting.
    for (const UpdateMode mode : offeredUpdateModes())
        m_updateMode->addItem(updateModeTitle(mode), rawValue(mode));

    auto* form = new SettingsForm;
    form->addSection()->addRow(new FormRow(QStringLiteral("Launch Morvex at login"), m_launchAtLogin));
    FormSection* opener = form->addSection(
        QStringLiteral("Default image editor"),
        QStringLiteral("Makes Morvex the default for PNG and JPEG — double-click one to open it here, and Done saves your "
                       "changes back into the file. Other image types still open with right-click ▸ Open With ▸ Morvex."));
    opener->addRow(new FormRow(QStringLiteral("Open image files in Morvex"), m_defaultEditor));
    FormSection* feedback = form->addSection(QStringLiteral("Feedback"));
    feedback->addRow(new FormRow(QStringLiteral("Shutter sound"), m_shutterSound));
    feedback->addRow(new FormRow(QStringLiteral("Play confirmation sound"), m_toastSound));
    FormSection* updates = form->addSection(QStringLiteral("Updates"));
    updates->addRow(new FormRow(QStringLiteral("Check for updates"), m_updateMode));
    // The section was built without a footer text, so this call creates the label;
    // refreshUpdateMode fills it.
    m_updateFooter = &updates->footer();

    auto* checkRow = new FormRow;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_versionLine);
    lines->addWidget(m_caption);
    checkRow->layout().addLayout(lines);
    checkRow->layout().addStretch(1);
    // The order in which pages are added fixes their indices: 0 is Check Now, 1 the spinner and 2
    // Update. Both refreshUpdateRow and updateControl rely on these numbers.
    m_updateControls->addWidget(m_checkNow);
    // The stack sizes its page to fill it, so the spinner sits in a box whose stretch holds it at
    // the trailing edge.
    auto* spinnerBox = new QWidget;
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(m_spinner);
    m_updateControls->addWidget(spinnerBox);
    m_updateControls->addWidget(m_update);
    m_updateControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    checkRow->layout().addWidget(m_updateControls, 0, Qt::AlignVCenter);
    updates->addRow(checkRow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The form takes all spare height, which keeps the about footer at the bottom.
    column->addWidget(form, 1);
    column->addWidget(new AboutFooter(m_env.openFeedback));

    // What the user changes.
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [](bool on) { LaunchAtLogin::set(on); });
    connect(m_defaultEditor, &QAbstractButton::clicked, this, [](bool on) {
        // A value a refresh wrote back starts nothing.
        if (DefaultImageEditor::isDefault() != on)
            DefaultImageEditor::set(on);
    });
    // Picking the sound already stored neither writes nor plays it again. When nothing is stored
    // the comparison fails, so even the default choice is written and previewed.
    connect(m_shutterSound, &SegmentedPicker::activated, this, [this](const QString& tag) {
        if (m_env.defaults->string(K::captureSound) == std::optional<QString>(tag))
            return;
        m_env.defaults->set(K::captureSound, tag);
        // A tag that matches no sound is previewed as pop, the same fallback the picker shows for
        // a missing value. Choosing no sound is stored but plays nothing.
        const CaptureSound sound = fromRawValue<CaptureSound>(tag).value_or(CaptureSound::pop);
        if (sound != CaptureSound::none && m_env.previewShutter)
            m_env.previewShutter(sound);
    });
    connect(m_toastSound, &QAbstractButton::clicked, this, [this](bool on) { m_env.defaults->set(K::playToastSound, on); });
    // A tag that is not a mode's raw value is ignored, leaving the update settings as they were.
    connect(m_updateMode, &PopUpButton::chosen, this, [this](const QVariant& tag) {
        if (const auto mode = fromRawValue<UpdateMode>(tag.toString()))
            setUpdateMode(*mode);
    });
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_env.updates->checkNow(); });
    connect(m_update, &QPushButton::clicked, this, [this] { m_env.updates->checkForUpdates(); });

    // What changes elsewhere.
    auto& notifications = Platform::NotificationCenter::shared();
    notifications.observe(Platform::Notifications::loginItemChanged, this, [this](const QVariant&) { refreshLoginItem(); });
    notifications.observe(Platform::Notifications::defaultEditorChanged, this, [this](const QVariant&) { refreshDefaultEditor(); });
    // The store reports each key by name; the others are skipped because refreshStoredSettings
    // reads just these two.
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == K::captureSound || key == K::playToastSound)
            refreshStoredSettings();
    });
    connect(m_env.updates, &UpdateManager::automaticSettingsChanged, this, &GeneralSettings::refreshUpdateMode);
    connect(m_env.updates, &UpdateManager::statusChanged, this, &GeneralSettings::refreshUpdateRow);

    // The connections above report later changes only, so the controls get their first values
    // here. The update row comes after its pages exist, because it measures the current one.
    refreshLoginItem();
    refreshDefaultEditor();
    refreshStoredSettings();
    refreshUpdateMode();
    refreshUpdateRow();
}

// Both states are read again whenever the page appears, so a change that was not announced while
// it was hidden still shows.
void GeneralSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLoginItem();
    refreshDefaultEditor();
}

// The mode is derived from two flags, and the checking flag wins: with checks off and downloads
// on, the result is still manual.
GeneralSettings::UpdateMode GeneralSettings::updateMode() const
{
    if (!m_env.updates->automaticallyChecksForUpdates())
        return UpdateMode::manual;
    return m_env.updates->automaticallyDownloadsUpdates() ? UpdateMode::automatic : UpdateMode::askFirst;
}

// The inverse of updateMode: automatic sets both flags, askFirst sets checking alone, and manual
// clears both.
void GeneralSettings::setUpdateMode(UpdateMode mode)
{
    m_env.updates->setAutomaticallyChecksForUpdates(mode != UpdateMode::manual);
    m_env.updates->setAutomaticallyDownloadsUpdates(mode == UpdateMode::automatic);
}

std::array<GeneralSettings::UpdateMode, 2> GeneralSettings::offeredUpdateModes()
{
    return {UpdateMode::askFirst, UpdateMode::manual};
}

// For display only. A user whose flags say automatic sees the askFirst item selected, while the
// flags themselves stay unchanged until an item is chosen.
GeneralSettings::UpdateMode GeneralSettings::offeredMode(UpdateMode mode)
{
    return mode == UpdateMode::automatic ? UpdateMode::askFirst : mode;
}

QString GeneralSettings::updateModeTitle(UpdateMode mode)
{
    switch (mode) {
    // Both modes share one title, so mapping automatic to askFirst does not change what the menu
    // reads.
    case UpdateMode::automatic:
    case UpdateMode::askFirst: return QStringLiteral("Once a Day");
    case UpdateMode::manual: return QStringLiteral("Manually");
    }
    return {};
}

QString GeneralSettings::updateModeDescription(UpdateMode mode)
{
    switch (mode) {
    case UpdateMode::automatic:
    case UpdateMode::askFirst:
        return QStringLiteral("Morvex checks once a day and lets you know when a new version is out; your package manager "
                              "installs it.");
    case UpdateMode::manual: return QStringLiteral("Morvex won't check for updates on its own.");
    }
    return {};
}

QString GeneralSettings::noFeedDescription()
{
    return QStringLiteral("This build has no update feed, so Morvex never checks for updates; your package manager keeps it up "
                          "to date.");
}

// An empty result means there is nothing to say, and the row then hides the line. That happens
// before any status is known when no last check date exists, or for a kind outside the enum.
std::optional<QString> GeneralSettings::updateCaption() const
{
    const UpdateManager::Status status = m_env.updates->status();
    switch (status.kind) {
    case UpdateManager::Status::Kind::unknown:
        if (const auto date = m_env.updates->lastUpdateCheckDate())
            return QStringLiteral("Last checked ") + RelativeDateText::named(*date);
        return std::nullopt;
    case UpdateManager::Status::Kind::checking: return QStringLiteral("Checking…");
    case UpdateManager::Status::Kind::upToDate: return QStringLiteral("Up to date");
    case UpdateManager::Status::Kind::failed: {
        // The manager's own reason is preferred; the general hint about the connection stands in
        // when it is empty.
        const QString& why = m_env.updates->failureReason();
        return QStringLiteral("Couldn't check — ") + (why.isEmpty() ? QStringLiteral("verify your connection and try again") : why);
    }
    case UpdateManager::Status::Kind::available: return QStringLiteral("Version ") + status.version + QStringLiteral(" is available");
    }
    return std::nullopt;
}

QWidget* GeneralSettings::updateControl() const
{
    // Page 1 is the box around the spinner, so the spinner itself is returned in its place; the
    // other pages are the controls themselves.
    return m_updateControls->currentIndex() == 1 ? m_spinner : m_updateControls->currentWidget();
}

void GeneralSettings::refreshLoginItem()
{
    // setChecked does not emit clicked, so showing the state does not run the handler that would
    // set it again.
    m_launchAtLogin->setChecked(LaunchAtLogin::isEnabled());
}

void GeneralSettings::refreshDefaultEditor()
{
    m_defaultEditor->setChecked(DefaultImageEditor::isDefault());
}

void GeneralSettings::refreshStoredSettings()
{
    // With nothing stored the picker shows pop without writing it, so the key stays absent until
    // the user chooses.
    m_shutterSound->setCurrent(m_env.defaults->string(K::captureSound).value_or(QStringLiteral("pop")));
    m_toastSound->setChecked(m_env.defaults->boolValue(K::playToastSound));
}

void GeneralSettings::refreshUpdateMode()
{
    const UpdateMode mode = updateMode();
    const bool feed = m_env.updates->hasUpdateFeed();
    // The menu shows the offered mode while the footer describes the actual one. Without a feed
    // the menu keeps its selection but is disabled, and the footer explains why.
    m_updateMode->setCurrentTag(rawValue(offeredMode(mode)));
    m_updateMode->setEnabled(feed);
    m_updateFooter->setText((feed ? updateModeDescription(mode) : noFeedDescription())
                            + QStringLiteral(" Your screenshots and recognized text always stay on this computer."));
}

void GeneralSettings::refreshUpdateRow()
{
    const std::optional<QString> caption = updateCaption();
    m_caption->setText(caption.value_or(QString()));
    // A hidden label takes no room in the layout, so the version line stands alone without a blank
    // line under it.
    m_caption->setVisible(caption.has_value());
    switch (m_env.updates->status().kind) {
    case UpdateManager::Status::Kind::checking:
        m_updateControls->setCurrentIndex(1);
        break;
    case UpdateManager::Status::Kind::available:
        m_updateControls->setCurrentIndex(2);
        break;
    // Unknown, up to date and failed all lead back to Check Now, so a failed check can be
    // repeated.
    default:
        m_updateControls->setCurrentIndex(0);
        break;
    }
    // A stack's own size hint covers its largest page, so it is fixed to the current page instead,
    // after the index has changed. A hint of 12 by 20 grows to 16 by 24, while 90 by 28 stays as
    // it is.
    m_updateControls->setFixedSize(m_updateControls->currentWidget()->sizeHint().expandedTo(QSize(16, 24)));
}
