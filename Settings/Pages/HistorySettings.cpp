/*
 * Shows and edits the capture history settings without keeping its own copy of them. The switch
 * and the menu write to the defaults store, deletions go to the history store, and change signals
 * from both lead back to refresh(), which reads everything again and sets the controls. Turning
 * history off while unsaved captures exist, and clearing it, first put a question through the
 * environment's confirmer. Entries can change, and the page itself can be destroyed, while that
 * question is open, so the code after it relies only on what it captured before or checks again.
 */
#include "Settings/Pages/HistorySettings.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "DesignSystem/FormButton.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/ToggleSwitch.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/Confirmer.h"
#include "Settings/Pages/FormRow.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"
#include "Settings/Pages/SettingsForm.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace K = PreferenceKeys;

namespace {

std::optional<KeyCombo> historyChord(const Platform::DefaultsStore& defaults)
{
    return hotkeyCombo(HotkeyAction::history, defaults);
}

} // namespace

// The environment is copied, so the page shares the stores behind its pointers but does not own
// them. The controls are created without a parent and get one when they are placed in the form's
// rows.
HistorySettings::HistorySettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment), m_switch(new ToggleSwitch),
      m_description(FormText::caption(QString(), FormText::Tone::secondary, true)), m_retention(new PopUpButton),
      m_count(FormText::make(QString(), FormText::Tone::secondary)), m_show(new FormButton(QStringLiteral("Show History"))),
      m_clear(new FormButton(QStringLiteral("Clear History…"), FormButton::Role::destructive))
{
    setObjectName(QStringLiteral("historySettings"));
    m_switch->setObjectName(QStringLiteral("historyEnabled"));
    m_switch->setReduceMotion(m_env.reduceMotion);
    m_retention->setObjectName(QStringLiteral("historyRetention"));
    m_count->setObjectName(QStringLiteral("historyCount"));
    m_show->setObjectName(QStringLiteral("showHistory"));
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    // The number is both the label and the tag: 50 shows as "50 captures" and carries 50, which is
    // what gets stored and what refresh() selects by.
    for (const int choice : retentionChoices)
        m_retention->addItem(QString::number(choice) + QStringLiteral(" captures"), choice);

    auto* form = new SettingsForm;
    FormSection* keep = form->addSection();
    keep->addRow(new FormRow(QStringLiteral("Keep a history of recent captures"), m_switch));
    auto* descriptionRow = new FormRow;
    // No top margin, no minimum height and the attached property make the description read as part
    // of the switch's row above it instead of a row of its own.
    descriptionRow->layout().setContentsMargins(FormSection::textInset, 0, FormSection::textInset, 10);
    descriptionRow->setMinimumHeight(0);
    descriptionRow->setProperty(FormSection::attachedProperty, true);
    descriptionRow->layout().addWidget(m_description, 1);
    keep->addRow(descriptionRow);
    form->addSection(QStringLiteral("Retention"))->addRow(new FormRow(QStringLiteral("Keep last"), m_retention));
    auto* actions = new FormRow;
    actions->layout().addWidget(m_count);
    actions->layout().addStretch(1);
    actions->layout().addWidget(m_show);
    actions->layout().addWidget(m_clear);
    form->addSection()->addRow(actions);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form);

    // clicked comes only from the user, not from setChecked(), so refresh() can set the switch
    // without running this handler again.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        setHistoryToggle(on);
        refresh(); // the switch shows the setting, which may not have changed yet
    });
    connect(m_retention, &PopUpButton::chosen, this,
            [this](const QVariant& tag) { m_env.defaults->set(K::historyRetentionCount, qint64(tag.toInt())); });
    connect(m_show, &QPushButton::clicked, this, [this] {
        if (m_env.presentHistory)
            m_env.presentHistory();
    });
    connect(m_clear, &QPushButton::clicked, this, &HistorySettings::confirmClear);

    connect(m_env.history, &CaptureHistoryStore::entriesChanged, this, &HistorySettings::refresh);
    // The store reports changes of every key; only the three that refresh() shows matter here. The
    // hotkey's key is among them because the chord appears in the description and on the Show
    // button.
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == K::historyEnabled || key == K::historyRetentionCount || key == hotkeyDefaultsKey(HotkeyAction::history))
            refresh();
    });
    connect(m_env.hotkeys, &GlobalHotkeyManager::revisionChanged, this, &HistorySettings::refresh);
    // Fills in the texts, the selection and the enabled states, which are not set above.
    refresh();
}

bool HistorySettings::historyEnabled() const
{
    return m_env.defaults->boolValue(K::historyEnabled);
}

// An entry counts as unsaved when it has no saved path. These are the captures that turning
// history off would delete, so an empty set means no question is needed.
QSet<QUuid> HistorySettings::unsavedIds() const
{
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : m_env.history->entries()) {
        if (!entry.savedPath)
            ids.insert(entry.id);
    }
    return ids;
}

QString HistorySettings::historyHint() const
{
    // Without a chord for the history action the hint names only the tray menu, so it does not
    // mention a shortcut that is not there.
    if (const auto chord = historyChord(*m_env.defaults))
        return QStringLiteral("Open the history with ") + chord->displayLabel() + QStringLiteral(" or the tray menu’s “Recent Captures”.");
    return QStringLiteral("Open the history from the tray menu’s “Recent Captures”.");
}

QString HistorySettings::countText() const
{
    const std::vector<HistoryEntry> entries = m_env.history->entries();
    // While history is on every entry counts; while it is off only the saved ones do. With 5
    // entries, 2 of them saved, the line reads "5 in history" when on and "2 saved captures kept"
    // when off.
    if (historyEnabled())
        return QString::number(entries.size()) + QStringLiteral(" in history");
    const auto saved = std::count_if(entries.begin(), entries.end(), [](const HistoryEntry& e) { return e.savedPath.has_value(); });
    return saved == 1 ? QStringLiteral("1 saved capture kept") : QString::number(saved) + QStringLiteral(" saved captures kept");
}

bool HistorySettings::historyToggle() const
{
    return historyEnabled();
}

// Writes at once when turning on, or when turning off loses nothing. Otherwise the setting stays
// on until the question is answered, and the refresh() after the click puts the switch back to on.
void HistorySettings::setHistoryToggle(bool on)
{
    if (on) {
        m_env.defaults->set(K::historyEnabled, true);
        return;
    }
    if (unsavedIds().isEmpty()) {
        m_env.defaults->set(K::historyEnabled, false);
        return;
    }
    // After the switch's own event: the question opens on a later turn.
    QTimer::singleShot(0, this, &HistorySettings::confirmDisable);
}

void HistorySettings::confirmDisable()
{
    // Counted again, since entries may have been saved or removed in the turn between the click
    // and this call. If none is unsaved any more, history goes off without a question.
    const QSet<QUuid> counted = unsavedIds();
    if (counted.isEmpty()) {
        m_env.defaults->set(K::historyEnabled, false);
        return;
    }
    const qsizetype n = counted.size();
    Confirmer::Question question;
    question.message = n == 1 ? QStringLiteral("Turn off history and delete 1 unsaved capture?")
                              : QStringLiteral("Turn off history and delete ") + QString::number(n) + QStringLiteral(" unsaved captures?");
    question.informativeText = QStringLiteral("Morvex stops recording new captures, and recent captures you haven't saved are "
                                              "deleted. Saved captures stay in the list, and files on disk are not affected.");
    question.confirmTitle = QStringLiteral("Turn Off History");
    // The question can run an event loop in which the page is destroyed. The pointer then turns
    // null, and the check after the answer returns before any member is touched.
    QPointer<HistorySettings> self(this);
    if (!m_env.confirmer->confirm(question, window()) || !self)
        return;
    m_env.defaults->set(K::historyEnabled, false);
    // As the question says: every capture still unsaved goes, also one taken while it was
    // open; one saved meanwhile stays.
    m_env.history->clearUnsaved();
}

void HistorySettings::confirmClear()
{
    // The ids are taken before the question opens, and only these are deleted. With 3 captures
    // listed and a fourth taken while the question is open, the fourth stays.
    QSet<QUuid> counted;
    for (const HistoryEntry& entry : m_env.history->entries())
        counted.insert(entry.id);
    Confirmer::Question question;
    question.message = QStringLiteral("Clear all capture history?");
    question.informativeText =
        QStringLiteral("This permanently deletes every capture from Morvex's history. Files you saved elsewhere are not affected.");
    question.confirmTitle = QStringLiteral("Clear History");
    QPointer<HistorySettings> self(this);
    if (!m_env.confirmer->confirm(question, window()) || !self)
        return;
    m_env.history->deleteCaptures(counted);
}

// Safe to call at any time and as often as signals arrive: it only reads the stores and sets the
// controls.
void HistorySettings::refresh()
{
    const bool enabled = historyEnabled();
    const bool empty = m_env.history->entries().empty();
    m_switch->setChecked(enabled);
    m_description->setText(QStringLiteral("Recent captures are stored privately on this computer so you can re-open, copy, or save "
                                          "them later — nothing is ever uploaded. ")
                           + historyHint());
    m_retention->setCurrentTag(int(m_env.defaults->integer(K::historyRetentionCount)));
    m_retention->setEnabled(enabled);
    m_count->setText(countText());
    const auto chord = historyChord(*m_env.defaults);
    m_show->setDetail(chord ? chord->displayLabel() : QString());
    // Disabled only when history is both off and empty. If it is on but empty, or off with saved
    // captures left, the strip can still be opened.
    m_show->setEnabled(!(empty && !enabled));
    // Does not depend on the switch: captures kept after turning history off can still be cleared.
    m_clear->setEnabled(!empty);
}
