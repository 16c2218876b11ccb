/*
 * Shows a recorder row per action and explains how the chords relate to the desktop's own
 * screenshot shortcuts. desktopState() reads the desktop once and caches the answer; the claimed,
 * owned and orphaned lists, the status line and the hint rows derive from that cache, so it has to
 * be dropped before a refresh that should see new facts. Signals go through invalidate(), which
 * drops it and refreshes once from the event loop, while the button handlers change chords or
 * desktop shortcuts, register the hot keys again, drop the cache and refresh directly.
 */
#include "Settings/Pages/ShortcutSettings.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/SystemShortcutManager.h"
#include "DesignSystem/FormButton.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemScreenshotKeys.h"
#include "Settings/HotkeyChords.h"
#include "Settings/Pages/FormRow.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"
#include "Settings/Pages/SettingsForm.h"
#include "Settings/Pages/ShortcutRecorderRow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <initializer_list>

namespace {

// The status line's symbol, tinted.
class StatusIcon : public QWidget {
public:
    explicit StatusIcon(const ShortcutSettings& page, QWidget* parent = nullptr) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("statusIcon"));
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Icon and colour are asked for at paint time, so refresh() needs just an update() here
        // and no state is held twice.
        Glyphs::draw(painter, m_page.nativeChordIcon(), QRectF(rect()).center(), 13, QFont::Medium, m_page.nativeChordIconColor());
    }

private:
    const ShortcutSettings& m_page;
};

// "its"/"their" and the like: the first for exactly one chord.
QString pick(std::size_t count, const char* one, const char* many)
{
    return QString::fromUtf8(count == 1 ? one : many);
}

bool contains(const std::vector<KeyCombo>& chords, const KeyCombo& chord)
{
    return std::find(chords.begin(), chords.end(), chord) != chords.end();
}

// Wrapped texts, one under the other, on the leading side and a small button on the trailing side.
QWidget* hintRow(std::initializer_list<QLabel*> texts, FormButton* button)
{
    auto* row = new FormRow;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (QLabel* text : texts) {
        // Wrapping lets the text column, which takes the stretch, grow in height while the button
        // keeps its own width.
        text->setWordWrap(true);
        column->addWidget(text);
    }
    row->layout().addLayout(column, 1);
    row->layout().addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

ShortcutSettings::ShortcutSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment),
      m_restore(new FormButton(QStringLiteral("Restore Defaults"), FormButton::Role::standard, FormButton::Size::small)),
      m_statusIcon(new StatusIcon(*this)), m_status(FormText::caption(QString(), FormText::Tone::secondary, true)),
      m_handBackText(FormText::caption(QString())), m_handBack(new FormButton(QString(), FormButton::Role::standard, FormButton::Size::small)),
      m_turnOnText(FormText::caption(QString())),
      m_uncheckText(FormText::caption(QString())),
      m_keyboardFailed(FormText::caption(QStringLiteral("The desktop's keyboard settings did not open."), FormText::Tone::warning)),
      m_openKeyboard(new FormButton(QStringLiteral("Open Keyboard Shortcuts"), FormButton::Role::standard, FormButton::Size::small))
{
    setObjectName(QStringLiteral("shortcutSettings"));
    m_restore->setObjectName(QStringLiteral("restoreDefaults"));
    m_status->setObjectName(QStringLiteral("nativeChordStatus"));
    m_handBack->setObjectName(QStringLiteral("handBack"));
    m_openKeyboard->setObjectName(QStringLiteral("openKeyboardShortcuts"));
    auto* turnOn = new FormButton(QStringLiteral("Turn back on"), FormButton::Role::standard, FormButton::Size::small);
    turnOn->setObjectName(QStringLiteral("turnBackOn"));

    auto* form = new SettingsForm;
    FormSection* global = form->addSection(QStringLiteral("Global shortcuts"));
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        auto* row = new ShortcutRecorderRow(action, m_env);
        // row() uses the enumerator's value as the index, so rows have to be added in that order,
        // one per action and with no gaps.
        m_rows.push_back(row);
        global->addRow(row);
    }
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(FormText::caption(QStringLiteral("Click a shortcut, then press the new keys. Esc cancels, Backspace removes it."),
                                           FormText::Tone::secondary, false));
    footerRow->addStretch(1);
    footerRow->addWidget(m_restore);
    global->setFooterWidget(footer);

    FormSection* desktop = form->addSection(QStringLiteral("Desktop screenshot shortcuts"));
    auto* statusRow = new FormRow;
    statusRow->layout().setAlignment(Qt::AlignTop);
    statusRow->layout().addWidget(m_statusIcon, 0, Qt::AlignTop);
    statusRow->layout().addWidget(m_status, 1);
    desktop->addRow(statusRow);
    m_handBackRow = hintRow({m_handBackText}, m_handBack);
    m_turnOnRow = hintRow({m_turnOnText}, turnOn);
    // Under the hint, what came of the button when nothing opened.
    m_keyboardFailed->setObjectName(QStringLiteral("keyboardSettingsFailed"));
    m_keyboardFailed->hide();
    m_uncheckRow = hintRow({m_uncheckText, m_keyboardFailed}, m_openKeyboard);
    // All three hints are added up front, and refresh() decides which of them show.
    for (QWidget* row : {m_handBackRow, m_turnOnRow, m_uncheckRow})
        desktop->addRow(row);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(form);

    connect(m_restore, &QPushButton::clicked, this, &ShortcutSettings::restoreDefaults);
    connect(m_handBack, &QPushButton::clicked, this, &ShortcutSettings::handBack);
    connect(turnOn, &QPushButton::clicked, this, &ShortcutSettings::turnBackOn);
    connect(m_openKeyboard, &QPushButton::clicked, this, &ShortcutSettings::openKeyboardSettings);
    // Connected to invalidate() and not to refresh(), because registering can change which desktop
    // shortcuts are on and the cached state would then be out of date.
    connect(m_env.hotkeys, &GlobalHotkeyManager::revisionChanged, this, &ShortcutSettings::invalidate);
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("hotkey")))
            invalidate();
    });
    // Back from the desktop's settings: read its shortcuts again.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // A null window means that the keyboard left the application; reading waits until one of
        // its windows has the focus again.
        if (window)
            invalidate();
    });
    refresh();
}

ShortcutRecorderRow& ShortcutSettings::row(HotkeyAction action) const
{
    return *m_rows[std::size_t(action)];
}

const ShortcutSettings::DesktopState& ShortcutSettings::desktopState() const
{
    // Filled on first use after a reset. The returned reference points into the cache and is good
    // until the next invalidate() or m_state.reset(), so code that changes chords while looping
    // needs a copy.
    if (!m_state) {
        DesktopState state;
        for (const std::int32_t id : Platform::kSystemScreenshotIds) {
            // An id without an answer stays out of the map, which keeps "unknown" apart from
            // "off".
            if (const std::optional<bool> on = m_env.systemShortcuts->isEnabled(id))
                state.enabled[id] = *on;
        }
        // One missing answer makes the whole state unreadable: with four ids and three answers,
        // the sizes differ, bound and claimed stay empty, and the page says that it can't tell.
        state.readable = state.enabled.size() == Platform::kSystemScreenshotIds.size();
        if (state.readable) {
            state.bound = SystemShortcutManager::manageableChords();
            state.claimed = hotkeyNativeChordsInUse(state.bound);
        }
        m_state = std::move(state);
    }
    return *m_state;
}

std::optional<bool> ShortcutSettings::isEnabled(std::int32_t id) const
{
    const DesktopState& state = desktopState();
    const auto it = state.enabled.find(id);
    // Three answers are possible: on, off and unknown. Callers write "== false" to match a known
    // off; testing the optional itself would just ask whether the state is known.
    return it == state.enabled.end() ? std::nullopt : std::optional<bool>(it->second);
}

void ShortcutSettings::invalidate()
{
    // The cache goes at once, so a getter called before the refresh already reads fresh values.
    // The redraw is put off, so five changed keys in a row cost one refresh instead of five.
    m_state.reset();
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime has cleared the flag, and this one is then skipped.
        if (m_refreshPending)
            refresh();
    });
}

std::vector<KeyCombo> ShortcutSettings::claimedChords() const
{
    return desktopState().claimed;
}

bool ShortcutSettings::canReadDesktopShortcuts() const
{
    return desktopState().readable;
}

std::vector<KeyCombo> ShortcutSettings::ownedClaimed() const
{
    const std::vector<SystemScreenshotChord>& desktop = desktopState().bound;
    std::vector<KeyCombo> owned;
    for (const KeyCombo& chord : claimedChords()) {
        const auto bound = std::find_if(desktop.begin(), desktop.end(), [&](const SystemScreenshotChord& s) { return s.chord == chord; });
        // A chord counts as the app's when an action uses it and the desktop's screenshot for it
        // is known to be off. An unknown state lands in notOwnedClaimed() instead, so the page
        // does not promise what it can't confirm.
        if (bound != desktop.end() && isEnabled(bound->symbolicId) == false)
            owned.push_back(chord);
    }
    return owned;
}

std::vector<KeyCombo> ShortcutSettings::notOwnedClaimed() const
{
    const std::vector<KeyCombo> owned = ownedClaimed();
    std::vector<KeyCombo> rest;
    for (const KeyCombo& chord : claimedChords()) {
        if (!contains(owned, chord))
            rest.push_back(chord);
    }
    return rest;
}

std::vector<KeyCombo> ShortcutSettings::orphanedChords() const
{
    // Recording pauses the hot keys and switches the desktop's screenshot shortcuts off, so
    // without this check the page would call them orphaned during each recording.
    if (m_env.hotkeys->isPaused())
        return {};
    const std::vector<KeyCombo> claimed = claimedChords();
    std::vector<KeyCombo> orphaned;
    for (const SystemScreenshotChord& bound : desktopState().bound) {
        // Two desktop entries may share a chord; the second test lists it once.
        if (!contains(claimed, bound.chord) && !contains(orphaned, bound.chord) && isEnabled(bound.symbolicId) == false)
            orphaned.push_back(bound.chord);
    }
    std::stable_sort(orphaned.begin(), orphaned.end(),
                     [](const KeyCombo& a, const KeyCombo& b) { return a.displayLabel() < b.displayLabel(); });
    return orphaned;
}

bool ShortcutSettings::anyCustomized() const
{
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        if (m_env.defaults->integer(hotkeyDefaultsKey(action)) != hotkeyDefaultStoredChord(action))
            return true; // no chord at all counts too
    }
    return false;
}

QString ShortcutSettings::chordList(const std::vector<KeyCombo>& chords)
{
    QStringList labels;
    for (const KeyCombo& chord : chords)
        labels.append(chord.displayLabel());
    // No chords give an empty text and one gives just its label. Three labels A, B and C become
    // "A, B and C", two become "A and B".
    if (labels.size() < 2)
        return labels.join(QString());
    const QString last = labels.takeLast();
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString ShortcutSettings::nativeChordIcon() const
{
    // The order matters: with an unreadable desktop the lists are empty, which would look like "no
    // clash". Claimed chords come next, and orphaned ones count just when nothing is claimed, the
    // same order as in nativeChordStatusText().
    if (!canReadDesktopShortcuts())
        return QStringLiteral("info.circle.fill");
    if (!claimedChords().empty())
        return notOwnedClaimed().empty() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    return orphanedChords().empty() ? QStringLiteral("info.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

QColor ShortcutSettings::nativeChordIconColor() const
{
    // Derived from the icon's name so that symbol and tint cannot disagree; a new icon name falls
    // to the secondary colour until it gets a case here.
    const QString icon = nativeChordIcon();
    if (icon == QLatin1String("checkmark.circle.fill"))
        return Theme::Colors::success().current();
    if (icon == QLatin1String("exclamationmark.triangle.fill"))
        return Theme::Colors::warning().current();
    return Theme::Colors::textSecondary().current();
}

QString ShortcutSettings::nativeChordStatusText() const
{
    if (!canReadDesktopShortcuts())
        return QStringLiteral("Morvex can't read this desktop's screenshot shortcuts, so it can't tell whether any of them clash "
                              "with yours.");
    const std::vector<KeyCombo> claimed = claimedChords();
    if (claimed.empty()) {
        const std::vector<KeyCombo> orphaned = orphanedChords();
        if (orphaned.empty()) {
            QStringList bound;
            for (const SystemScreenshotChord& s : desktopState().bound) {
                // Entries that share a chord would repeat its label, so each label is added once.
                if (!bound.contains(s.chord.displayLabel()))
                    bound.append(s.chord.displayLabel());
            }
            const QString list = bound.isEmpty() ? QString() : QStringLiteral(" (") + bound.join(QStringLiteral(" / ")) + QLatin1Char(')');
            return QStringLiteral("None of your shortcuts use the desktop's screenshot chords") + list
                + QStringLiteral(", so they keep working as usual.");
        }
        return QStringLiteral("Right now ") + chordList(orphaned) + QLatin1Char(' ') + pick(orphaned.size(), "does", "do")
            + QStringLiteral(" nothing — the desktop's screenshot is off and no Morvex shortcut uses ")
            + pick(orphaned.size(), "it", "them") + QLatin1Char('.');
    }
    const std::vector<KeyCombo> owned = ownedClaimed();
    const std::vector<KeyCombo> notOwned = notOwnedClaimed();
    // From here at least one chord is claimed. The three endings are: all answered by the app,
    // some by each side, and all still with the desktop. With X owned and Y not, the text says
    // that X opens the app and the desktop still handles Y.
    if (notOwned.empty())
        return chordList(owned) + QLatin1Char(' ') + pick(owned.size(), "opens", "open")
            + QStringLiteral(" Morvex instead of the desktop's screenshot.");
    if (!owned.empty())
        return chordList(owned) + QLatin1Char(' ') + pick(owned.size(), "opens", "open") + QStringLiteral(" Morvex; the desktop still handles ")
            + chordList(notOwned) + QLatin1Char('.');
    return QStringLiteral("The desktop is still handling ") + chordList(notOwned) + QStringLiteral(" — I couldn't switch ")
        + pick(notOwned.size(), "its screenshot", "their screenshots") + QStringLiteral(" off automatically.");
}

void ShortcutSettings::restoreDefaults()
{
    // Ends a recording first, so that its row is not left waiting for a key while its chord
    // changes, and the hot keys are no longer paused when they are registered below.
    Platform::NotificationCenter::shared().post(Platform::Notifications::cancelShortcutRecording);
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const std::int64_t stored = m_env.defaults->integer(hotkeyDefaultsKey(action));
        const std::int64_t standard = hotkeyDefaultStoredChord(action);
        // Actions already at their default are skipped, which keeps their revert entry. A stored
        // value of zero or less does not count as such and is written anew.
        if (stored > 0 && stored == standard)
            continue;
        // Recorded before the write, because the change signal makes the row refresh and compare
        // its chord with this history.
        hotkeyRevertHistory()[action] = KeyCombo::fromStored(stored);
        m_env.defaults->set(hotkeyDefaultsKey(action), qint64(standard));
    }
    m_env.hotkeys->unregisterAll();
    m_env.hotkeys->registerAll();
    // Read again after registering, since that step can switch desktop shortcuts on or off.
    m_state.reset();
    refresh();
}

void ShortcutSettings::handBack()
{
    Platform::NotificationCenter::shared().post(Platform::Notifications::cancelShortcutRecording);
    // A copy, not a reference: setHotkeyCombo() below changes the defaults, the change signal
    // leads to invalidate(), and that destroys the cached list while the loop still needs it.
    const std::vector<SystemScreenshotChord> desktop = desktopState().bound;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const auto chord = hotkeyCombo(action, *m_env.defaults);
        // Actions without a chord, or with one the desktop does not use, are left alone, so
        // handing back touches just the clashing ones.
        if (!chord || std::none_of(desktop.begin(), desktop.end(), [&](const SystemScreenshotChord& s) { return s.chord == *chord; }))
            continue;
        hotkeyRevertHistory()[action] = chord;
        setHotkeyCombo(action, std::nullopt, *m_env.defaults);
    }
    // Comes after the chords are removed, so that registerAll() finds none of them to claim again.
    // The removed chords stay in the history and each row can offer a revert.
    m_env.systemShortcuts->forceEnableAllNative();
    m_env.hotkeys->unregisterAll();
    m_env.hotkeys->registerAll();
    m_state.reset();
    refresh();
}

void ShortcutSettings::turnBackOn()
{
    // No chord is changed here: the button shows when no action claims a desktop chord, so there
    // is nothing to remove first.
    m_env.systemShortcuts->forceEnableAllNative();
    m_env.hotkeys->unregisterAll();
    m_env.hotkeys->registerAll();
    m_state.reset();
    refresh();
}

void ShortcutSettings::openKeyboardSettings()
{
    // Clears the message of an earlier try before the new one starts.
    m_keyboardFailed->hide();
    // The answer may come after the user has moved to another page and this one is deleted; the
    // QPointer is null by then and the result is dropped.
    m_env.keyboardSettings.open([page = QPointer<ShortcutSettings>(this)](bool opened) {
        if (page)
            page->m_keyboardFailed->setVisible(!opened);
    });
}

void ShortcutSettings::refresh()
{
    // Cleared first, so that a refresh still waiting in the event loop finds nothing to do, and an
    // invalidate() from here on can schedule a new one.
    m_refreshPending = false;
    m_restore->setEnabled(anyCustomized());
    m_status->setText(nativeChordStatusText());
    m_statusIcon->update();

    const bool readable = canReadDesktopShortcuts();
    // With an unreadable desktop all three lists are empty and each hint row hides, leaving just
    // the status line's explanation.
    const std::vector<KeyCombo> claimed = readable ? claimedChords() : std::vector<KeyCombo>{};
    const std::vector<KeyCombo> orphaned = readable ? orphanedChords() : std::vector<KeyCombo>{};
    const std::vector<KeyCombo> notOwned = readable ? notOwnedClaimed() : std::vector<KeyCombo>{};
    m_handBackRow->setVisible(!claimed.empty());
    if (!claimed.empty()) {
        m_handBackText->setText(QStringLiteral("Prefer the desktop's built-in screenshots? I'll hand ") + chordList(claimed)
                                + QStringLiteral(" back and remove ") + pick(claimed.size(), "it", "them")
                                + QStringLiteral(" from your Morvex shortcuts."));
        // A single chord is named on the button, as in "Hand X back"; more of them would make it
        // too wide, and the text beside it lists them anyway.
        m_handBack->setText(claimed.size() == 1 ? QStringLiteral("Hand ") + claimed.front().displayLabel() + QStringLiteral(" back")
                                                : QStringLiteral("Hand these back to the desktop"));
        m_handBack->updateGeometry();
    }
    // Shown just when nothing is claimed. With claimed chords the hand-back button is offered
    // instead, and that one switches the desktop's shortcuts on as well.
    m_turnOnRow->setVisible(claimed.empty() && !orphaned.empty());
    if (!orphaned.empty())
        m_turnOnText->setText(QStringLiteral("I can switch ") + chordList(orphaned) + QStringLiteral(" back on. To keep ")
                              + pick(orphaned.size(), "it", "them")
                              + QStringLiteral(" that way after a restart, also re-check the matching items under Screenshots in "
                                               "the desktop's keyboard shortcuts."));
    // Can show together with the hand-back row: a chord both sides answer may be given up there or
    // switched off at the desktop here.
    m_uncheckRow->setVisible(!notOwned.empty());
    if (!notOwned.empty())
        m_uncheckText->setText(QStringLiteral("Uncheck the matching items under Screenshots in the desktop's keyboard shortcuts so "
                                              "only Morvex answers ")
                               + chordList(notOwned) + QLatin1Char('.'));
    // Hides the button alone where the settings can't be opened; the written instruction beside it
    // still applies.
    m_openKeyboard->setVisible(m_env.keyboardSettings.isAvailable());
}
