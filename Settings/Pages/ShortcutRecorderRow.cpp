/*
 * Records a new chord for one action and shows the stored one. While recording, an
 * application-wide event filter passes key events to handle(), which shows held modifiers, refuses
 * a chord with a message and keeps listening, or stores it and stops. startRecording() and
 * stopRecording() are a pair: the first pauses the app's hot keys and grabs the keyboard, the
 * second undoes both, so each way out has to go through stopRecording(). Chords live in the
 * defaults and the replaced ones in the shared revert history; refresh() redraws the row from
 * these and the recording state.
 */
#include "Settings/Pages/ShortcutRecorderRow.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/SystemShortcutManager.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemScreenshotKeys.h"
#include "Settings/HotkeyChords.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Compared with KeyCombo::keyCode, so these are in that numbering and not Qt::Key values.
constexpr std::uint32_t kDeleteKeyCode = 51;
constexpr std::uint32_t kForwardDeleteKeyCode = 117;
constexpr std::uint32_t kEscapeKeyCode = 53;

// Qt's Control maps to the command bit and Meta or Super to the control bit; modifierBits() must
// use the same pairing. A result of 0 tells handle() that the key is no modifier.
std::uint32_t modifierBit(int key)
{
    switch (key) {
    case Qt::Key_Control: return KeyCombo::command;
    case Qt::Key_Shift: return KeyCombo::shift;
    case Qt::Key_Alt: return KeyCombo::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return KeyCombo::control;
    default: return 0;
    }
}

std::uint32_t modifierBits(Qt::KeyboardModifiers mods)
{
    std::uint32_t bits = 0;
    if (mods & Qt::ControlModifier)
        bits |= KeyCombo::command;
    if (mods & Qt::ShiftModifier)
        bits |= KeyCombo::shift;
    if (mods & Qt::AltModifier)
        bits |= KeyCombo::option;
    if (mods & Qt::MetaModifier)
        bits |= KeyCombo::control;
    return bits;
}

// The name of one modifier as chord labels write it ("Ctrl", without the "+").
QString modifierName(std::uint32_t bit)
{
    // Key code 0 is a filler here, as the modifier part alone is read. A label such as "Ctrl+"
    // becomes "Ctrl".
    QString symbols = KeyCombo{0, bit}.modifierSymbols();
    if (symbols.endsWith(QLatin1Char('+')))
        symbols.chop(1);
    return symbols;
}

QFont capsuleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Theme::Typography::body().pixelSize());
    return font;
}

// The arrow that gives the chord before back.
class RevertButton : public QAbstractButton {
public:
    explicit RevertButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("revertShortcut"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(22, 22);
        // Makes Qt repaint the button when the pointer enters or leaves; paintEvent() picks its
        // colour from underMouse() and would otherwise show a stale one.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const auto& colour = underMouse() ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary();
        Glyphs::draw(painter, QStringLiteral("arrow.uturn.backward"), QRectF(rect()).center(), 13, QFont::Medium, colour.current());
    }
};

} // namespace

// The chord in a rounded capsule: accent while recording, secondary without a chord.
class ShortcutRecorderRow::Capsule : public QAbstractButton {
public:
    explicit Capsule(ShortcutRecorderRow* row) : QAbstractButton(row), m_row(row)
    {
        setObjectName(QStringLiteral("shortcutCapsule"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(QStringLiteral("Click, then press the new shortcut. Esc cancels, Backspace removes it."));
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(capsuleFont());
        // The text gets at least 76 pixels, plus 16 for the sides: a label 60 wide gives 92, one
        // 100 wide gives 116. Short labels therefore share one width.
        return {std::max(76, metrics.horizontalAdvance(m_row->capsuleLabel())) + 16, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark();
        const bool recording = m_row->isRecording();
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(recording ? Theme::Colors::accent().resolved(dark) : Theme::Colors::separator().resolved(dark), 1));
        painter.setBrush(Theme::Colors::surface().resolved(dark));
        painter.drawRoundedRect(frame, 6, 6);
        QColor ink = Theme::Colors::accent().resolved(dark);
        if (!recording)
            ink = hotkeyCombo(m_row->action(), *m_row->m_env.defaults) ? Theme::Colors::textPrimary().resolved(dark)
                                                                       : Theme::Colors::textSecondary().resolved(dark);
        painter.setFont(capsuleFont());
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, m_row->capsuleLabel());
    }

private:
    ShortcutRecorderRow* m_row;
};

ShortcutRecorderRow::ShortcutRecorderRow(HotkeyAction action, const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_action(action), m_env(environment), m_capsule(new Capsule(this)), m_revert(new RevertButton(this)),
      m_errorLabel(FormText::caption(QString(), FormText::Tone::warning, false))
{
    setObjectName(QStringLiteral("shortcut.") + rawValue(action));
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(FormSection::textInset, 8, FormSection::textInset, 8);
    row->setSpacing(8);
    row->addWidget(FormText::make(hotkeyTitle(action)));
    row->addStretch(1);
    m_errorLabel->setObjectName(QStringLiteral("shortcutError"));
    m_errorLabel->hide();
    row->addWidget(m_errorLabel);
    row->addWidget(m_revert);
    row->addWidget(m_capsule);

    connect(m_capsule, &QAbstractButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    connect(m_revert, &QAbstractButton::clicked, this, &ShortcutRecorderRow::revertToPrevious);

    auto& notifications = Platform::NotificationCenter::shared();
    notifications.observe(Platform::Notifications::shortcutRecorderDidBegin, this, [this](const QVariant& object) {
        // The notification carries the raw value of the action that begins. A missing or
        // non-string object counts as another recorder and ends this one too.
        const bool same = object.typeId() == QMetaType::QString && object.toString() == rawValue(m_action);
        if (m_recording && !same)
            stopRecording();
    });
    notifications.observe(Platform::Notifications::cancelShortcutRecording, this, [this](const QVariant&) { stopRecording(); });
    // Another window taking the keyboard, or the application going to the background, ends it.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        // Without a focused window in the application the pointer is null, which also differs from
        // this window and ends the recording.
        if (m_recording && focus != window()->windowHandle())
            stopRecording();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            stopRecording();
    });
    connect(m_env.hotkeys, &GlobalHotkeyManager::revisionChanged, this, &ShortcutRecorderRow::refresh);
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == hotkeyDefaultsKey(m_action))
            refresh();
    });
    refresh();
}

QAbstractButton& ShortcutRecorderRow::capsule() const
{
    return *m_capsule;
}

ShortcutRecorderRow::~ShortcutRecorderRow()
{
    // A row destroyed while recording would otherwise leave the hot keys paused and unregistered
    // for the whole application.
    stopRecording();
}

QString ShortcutRecorderRow::modifierRequiredMessage()
{
    return QStringLiteral("Add ") + modifierName(KeyCombo::command) + QStringLiteral(", ") + modifierName(KeyCombo::option)
        + QStringLiteral(" or ") + modifierName(KeyCombo::control);
}

QString ShortcutRecorderRow::capsuleLabel() const
{
    if (m_recording)
        return m_heldModifiers.isEmpty() ? QStringLiteral("Type shortcut") : m_heldModifiers;
    const auto chord = hotkeyCombo(m_action, *m_env.defaults);
    return chord ? chord->displayLabel() : QStringLiteral("None");
}

bool ShortcutRecorderRow::offersRevert() const
{
    // Whether there is a previous entry is asked apart from its value, because the entry may be
    // "no chord". After a first chord is given to an empty action, the previous value is none, the
    // current one is not, and the button shows.
    return !m_recording && hotkeyHasPrevious(m_action) && hotkeyPreviousCombo(m_action) != hotkeyCombo(m_action, *m_env.defaults);
}

QString ShortcutRecorderRow::revertToolTip() const
{
    const auto previous = hotkeyPreviousCombo(m_action);
    return QStringLiteral("Revert to ") + (previous ? previous->displayLabel() : QStringLiteral("no shortcut"));
}

void ShortcutRecorderRow::startRecording()
{
    if (m_recording)
        return;
    // Posted before anything is switched off: another row that stops in answer resumes and
    // registers the hot keys again, which would undo the pause below if it came later. This row's
    // m_recording is still false, so its own observer does nothing.
    Platform::NotificationCenter::shared().post(Platform::Notifications::shortcutRecorderDidBegin, rawValue(m_action));
    m_recording = true;
    m_heldModifiers.clear();
    m_error.reset();
    m_env.hotkeys->setPaused(true);
    m_env.hotkeys->unregisterAll();
    m_env.systemShortcuts->reconcile({Platform::kSystemScreenshotIds.begin(), Platform::kSystemScreenshotIds.end()});
    // Installed on the application, the filter sees key events before the widget they are meant
    // for, whichever widget of the application that is.
    qApp->installEventFilter(this);
    m_capsule->grabKeyboard();
    refresh();
}

void ShortcutRecorderRow::stopRecording()
{
    // Makes the call harmless when nothing is being recorded; hiding, destruction, focus changes
    // and notifications all call it without asking first.
    if (!m_recording)
        return;
    // Cleared before the rest, so that a focus change or notification set off by the steps below
    // returns at the check above instead of running them twice. The pause ends before
    // registerAll(), and a newly stored chord must be in the defaults by then.
    m_recording = false;
    m_heldModifiers.clear();
    qApp->removeEventFilter(this);
    m_capsule->releaseKeyboard();
    m_env.hotkeys->setPaused(false);
    m_env.hotkeys->unregisterAll();
    m_env.hotkeys->registerAll(); // also gives back the desktop shortcuts no chord claims
    refresh();
}

bool ShortcutRecorderRow::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Menu shortcuts must not take the chord away from the recorder.
        event->accept();
        // Accepting claims the key, so Qt then delivers it as an ordinary KeyPress, which handle()
        // receives; returning true keeps the focused widget from deciding otherwise.
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handle(static_cast<QKeyEvent&>(*event));
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool ShortcutRecorderRow::handle(QKeyEvent& event)
{
    const bool press = event.type() == QEvent::KeyPress;
    if (const std::uint32_t bit = modifierBit(event.key())) {
        // Whether the event's own modifiers include the key it is for differs by window
        // system; the key decides.
        std::uint32_t held = modifierBits(event.modifiers());
        // Pressing Shift with Ctrl held gives Ctrl and Shift whether or not modifiers() already
        // lists Shift; releasing Shift leaves Ctrl in both cases.
        held = press ? (held | bit) : (held & ~bit);
        m_heldModifiers = KeyCombo{0, held}.modifierSymbols();
        refresh();
        return false;
    }
    // The chord is taken on the press; releases of ordinary keys pass through unused.
    if (!press)
        return false;
    const std::optional<KeyCombo> chord = KeyCombo::fromKeyEvent(event);
    if (!chord)
        return true; // a key without a key code here can be no chord
    // Backspace, Delete and Esc have their special meaning without modifiers alone. Ctrl+Backspace
    // goes on to the checks below and can be recorded like another chord.
    if (chord->carbonModifiers == 0) {
        if (chord->keyCode == kDeleteKeyCode || chord->keyCode == kForwardDeleteKeyCode) {
            // History is written just when there was a chord to clear. Pressing Backspace on an
            // action already without one keeps the earlier chord available for revert.
            if (const auto current = hotkeyCombo(m_action, *m_env.defaults)) {
                hotkeyRevertHistory()[m_action] = current;
                setHotkeyCombo(m_action, std::nullopt, *m_env.defaults);
            }
            stopRecording();
            return true;
        }
        if (chord->keyCode == kEscapeKeyCode) {
            stopRecording();
            return true;
        }
    }
    const std::uint32_t needed = KeyCombo::control | KeyCombo::option | KeyCombo::command;
    // Shift alone does not count: Shift+A is refused, Ctrl+Shift+A passes, and F5 passes with or
    // without Shift. After a refusal the row is still recording, so the next press is another try.
    if ((chord->carbonModifiers & needed) == 0 && !chord->functionKeyNumber()) {
        flashError(modifierRequiredMessage());
        return true;
    }
    if (const auto other = otherActionWith(*chord)) {
        flashError(QStringLiteral("Used by ") + hotkeyTitle(*other));
        return true;
    }
    const std::optional<KeyCombo> current = hotkeyCombo(m_action, *m_env.defaults);
    // Typing the chord already in use must not reach the history, where it would replace the chord
    // worth going back to with the current one.
    if (current == chord) {
        stopRecording();
        return true;
    }
    hotkeyRevertHistory()[m_action] = current;
    setHotkeyCombo(m_action, chord, *m_env.defaults);
    stopRecording();
    return true;
}

std::optional<HotkeyAction> ShortcutRecorderRow::otherActionWith(const KeyCombo& chord) const
{
    for (const HotkeyAction other : allCases<HotkeyAction>()) {
        // An action without a chord compares unequal to every real one, so cleared actions do not
        // block anything.
        if (other != m_action && hotkeyCombo(other, *m_env.defaults) == chord)
            return other;
    }
    return std::nullopt;
}

void ShortcutRecorderRow::revertToPrevious()
{
    if (const auto previous = hotkeyPreviousCombo(m_action)) {
        // The earlier chord may have been given to another action since. If A moved from X to Y
        // and B then took X, reverting A is refused and names B. A previous value of "no chord"
        // cannot clash and skips this test.
        if (const auto other = otherActionWith(*previous)) {
            flashError(QStringLiteral("Used by ") + hotkeyTitle(*other));
            return;
        }
    }
    revertHotkeyToPrevious(m_action);
    m_env.hotkeys->unregisterAll();
    m_env.hotkeys->registerAll();
    refresh();
}

void ShortcutRecorderRow::flashError(const QString& message)
{
    m_error = message;
    refresh();
    QPointer<ShortcutRecorderRow> self(this);
    // A timer of an older message finds a different text in m_error and leaves the newer message
    // its full time.
    QTimer::singleShot(errorMs, this, [self, message] {
        if (self && self->m_error == message) {
            self->m_error.reset();
            self->refresh();
        }
    });
}

void ShortcutRecorderRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopRecording();
}

void ShortcutRecorderRow::refresh()
{
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_revert->setVisible(offersRevert());
    m_revert->setToolTip(revertToolTip());
    // The label changes with the held modifiers and the stored chord, and the size is fixed, so it
    // has to be set again each time or a longer label would be cut off.
    m_capsule->setFixedSize(m_capsule->sizeHint());
    m_capsule->update();
}
