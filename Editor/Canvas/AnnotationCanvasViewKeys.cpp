// The canvas's keys: one fixed chain of tests, first match wins. Keys it does not use are
// ignored, so they travel on to the window. Command keys are Ctrl, Option keys Alt.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/InlineTextEditor.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/ClipboardService.h"

#include <QKeyEvent>

#include <array>

using Platform::Rect;

namespace {

// The longest pause, in seconds, between two digits that still join into one step number.
constexpr double kStepDigitJoinSeconds = 1.2;

// The tool letters, in the tools' order.
constexpr std::array<std::pair<char, EditorTool>, 15> kToolLetters{{
    {'v', EditorTool::select},
    {'k', EditorTool::crop},
    {'a', EditorTool::arrow},
    {'l', EditorTool::line},
    {'d', EditorTool::pen},
    {'h', EditorTool::highlighter},
    {'r', EditorTool::rectangle},
    {'f', EditorTool::rectangleFilled},
    {'o', EditorTool::ellipse},
    {'c', EditorTool::step},
    {'t', EditorTool::text},
    {'b', EditorTool::blur},
    {'p', EditorTool::pixelate},
    {'s', EditorTool::spotlight},
    {'m', EditorTool::measure},
}};

// The key's character as typed without Ctrl, Alt and Super, still shifted: what Ctrl+Shift+C
// or Alt+5 would have typed alone. Empty for keys that type nothing.
QString charactersIgnoringModifiers(const QKeyEvent* event)
{
    // Letters are built from the key code, since with Ctrl held the event's text can be a control
    // character. Caps Lock plays no part: only Shift makes a capital.
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar letter(u'a' + (key - Qt::Key_A));
        return event->modifiers() & Qt::ShiftModifier ? QString(letter.toUpper()) : QString(letter);
    }
    // In this range Qt's key codes equal the ASCII codes, so Ctrl with the equals key still yields
    // "=".
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    const QString text = event->text();
    // A lone control character counts as typing nothing. Printable text outside ASCII passes
    // through.
    if (text.size() == 1 && !text.front().isPrint())
        return {};
    return text;
}

bool isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

} // namespace

void AnnotationCanvasView::keyPressEvent(QKeyEvent* event)
{
    // Tab went through the chain in event(); here it only moves focus on.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    // The modifiers are brought up to date before the chain runs, so cursors chosen while handling
    // this key see the current state.
    flagsChanged(event);
    if (handleKey(event))
        event->accept();
    else
        event->ignore();
}

// Returns true when the key was used. The order carries meaning: Escape, Space, Return and Delete
// are settled before the ruler's keys, and those before the tool letters, so an earlier test hides
// a later one.
bool AnnotationCanvasView::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const EditorTool tool = m_vm.tool();

    if (key == Qt::Key_Escape) {
        handleEscape();
        return true;
    }
    if (key == Qt::Key_Space) {
        // Repeats of a held Space are used up here without doing anything, so they do not travel
        // on to the window.
        if (event->isAutoRepeat())
            return true;
        // Stays set until keyReleaseEvent() sees the real release. Meanwhile refreshHoverCursor()
        // stands back and the hand stays.
        m_spaceHeld = true;
        applyCursor(m_panLastWindowPoint ? QCursor(Qt::ClosedHandCursor) : QCursor(Qt::OpenHandCursor));
        return true;
    }
    const bool returnKey = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Only a pending crop rectangle takes Return here. Without one, the key goes on to the tests
    // below.
    if (returnKey && tool == EditorTool::crop && m_vm.cropRect()) {
        m_cropSession.reset();
        m_vm.applyPendingCrop();
        redraw();
        return true;
    }
    if (returnKey) {
        if (const auto a = m_vm.selectedAnnotation(); a && a->kind == Annotation::Kind::text) {
            beginTextEditing(a->id, false);
            return true;
        }
    }
    // When there is nothing to promote, the call returns false and the key goes on through the
    // chain.
    if ((returnKey || key == Qt::Key_Tab || key == Qt::Key_Backtab) && m_vm.promoteLastCommittedToSelection()) {
        applyCursor(baseCanvasCursor());
        redraw();
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // Without a selection the key removes the last committed mark instead. It counts as used
        // either way.
        if (!m_vm.selectedIDs().isEmpty())
            m_vm.deleteSelected();
        else
            m_vm.deleteLastCommitted();
        redraw();
        return true;
    }
    if (tool == EditorTool::measure) {
        // A key already held for the ruler is swallowed while it is down, so its repeats neither
        // start it again nor reach the tool letters. keyReleaseEvent() removes the entry.
        for (const HeldMeasureKey& held : m_heldMeasureKeys) {
            if (held.key == key)
                return true;
        }
        if (handleMeasureKeyDown(event))
            return true;
    }
    // With nothing selected handleNudge() returns false, and the arrow ends up unused.
    if (isArrow(key) && handleNudge(event))
        return true;

    const QString characters = charactersIgnoringModifiers(event);
    const bool command = mods & Qt::ControlModifier;
    if (command && !characters.isEmpty()) {
        // Lower case makes the match independent of Shift, which is read from the modifiers where
        // it matters: Ctrl+Z undoes, Ctrl+Shift+Z redoes.
        const QString c = characters.toLower();
        if (c == QLatin1String("z")) {
            // Undo and redo, which the editor window's menu also offers.
            if (mods & Qt::ShiftModifier)
                m_vm.redo();
            else
                m_vm.undo();
            redraw();
            return true;
        }
        if (c == QLatin1String("c")) {
            m_vm.handleCopy();
            return true;
        }
        if (c == QLatin1String("v")) {
            m_vm.pasteAnnotation();
            redraw();
            return true;
        }
        if (c == QLatin1String("d")) {
            m_vm.duplicateSelected();
            redraw();
            return true;
        }
        if (c == QLatin1String("w")) {
            closeWindow();
            return true;
        }
        // Both characters zoom in, so Shift is not needed on layouts where plus is the shifted
        // equals key.
        if (c == QLatin1String("=") || c == QLatin1String("+")) {
            m_vm.zoomIn();
            return true;
        }
        if (c == QLatin1String("-")) {
            m_vm.zoomOut();
            return true;
        }
        if (c == QLatin1String("0")) {
            m_vm.zoomReset();
            return true;
        }
        if (c == QLatin1String("1")) {
            m_vm.zoomToActualSize();
            return true;
        }
    }
    const bool option = mods & Qt::AltModifier;
    // This is Qt's Meta modifier; Ctrl is the one called command above.
    const bool control = mods & Qt::MetaModifier;
    if (option && !command && !control) {
        bool isNumber = false;
        const int value = characters.toInt(&isNumber);
        if (isNumber) {
            if (const auto a = m_vm.selectedAnnotation(); a && a->kind == Annotation::Kind::step) {
                // Qt gives the timestamp in milliseconds, while the joining pause is measured in
                // seconds.
                appendStepDigit(value, a->id, double(event->timestamp()) / 1000);
                redraw();
                return true;
            }
        }
    }
    // A combination that matched nothing above stops here. Otherwise Alt+V, for one, would go on
    // to choose the select tool.
    if (command || option || control)
        return false;
    if (characters.size() != 1)
        return false;
    const QChar c = characters.front();
    // Every plain digit is used up, even one handleDigit() does nothing with, such as 7 with no
    // spotlight selected.
    if (c >= u'0' && c <= u'9') {
        handleDigit(c.unicode() - u'0');
        redraw();
        return true;
    }
    // Pairs of a character and its width change: brackets step by 1, braces by 5.
    const double widthSteps[][2] = {{'[', -1}, {']', 1}, {'{', -5}, {'}', 5}};
    for (const auto& step : widthSteps) {
        if (c == QChar(int(step[0]))) {
            adjustWidthKey(step[1]);
            return true;
        }
    }
    // The table holds lower-case letters only, so a letter typed with Shift chooses no tool.
    for (const auto& [letter, letterTool] : kToolLetters) {
        if (c == QLatin1Char(letter)) {
            m_vm.chooseTool(letterTool);
            redraw();
            return true;
        }
    }
    return false;
}

void AnnotationCanvasView::handleDigit(int d)
{
    // A mark being drawn comes first, and its width is set on the draft alone. Digits outside 1 to
    // 6 fall through to the selection.
    if (m_activeID && d >= 1 && d <= 6) {
        m_vm.setDraftLineWidth(EditorViewModel::sizePresets[size_t(d - 1)], *m_activeID);
        return;
    }
    if (const auto a = m_vm.selectedAnnotation(); a && a->kind == Annotation::Kind::spotlight) {
        // For a spotlight, 1 to 9 set the dim level from 0.1 to 0.9. Zero is ignored, and no digit
        // reaches the size presets.
        if (d >= 1)
            m_vm.setDimLevel(d / 10.0);
        return;
    }
    if (d >= 1 && d <= 6)
        m_vm.setSizePreset(d - 1);
}

bool AnnotationCanvasView::handleNudge(QKeyEvent* event)
{
    if (m_vm.selectedIDs().isEmpty())
        return false;
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Down:
        // Content space is y-up, so Down makes y smaller.
        dy = -step;
        break;
    case Qt::Key_Up:
        dy = step;
        break;
    default:
        return false;
    }
    // A held key makes one undo step.
    m_vm.nudgeSelected(dx, dy, event->isAutoRepeat());
    redraw();
    return true;
}

void AnnotationCanvasView::appendStepDigit(int value, const QUuid& badge, double timestamp)
{
    // Digits join into one number only on the same badge, typed close together.
    if (timestamp - m_lastStepDigitTime > kStepDigitJoinSeconds || m_stepDigitBadge != badge)
        m_stepDigitBuffer.clear();
    // The pause is counted from the previous digit, not from the first one.
    m_lastStepDigitTime = timestamp;
    m_stepDigitBadge = badge;
    // Only the last two digits are kept: typing 4, 2, 7 quickly gives 4, then 42, then 27. A
    // leading zero disappears in the conversion, so 0 and 5 give 5.
    m_stepDigitBuffer = (m_stepDigitBuffer + QString::number(value)).right(2);
    bool ok = false;
    const int number = m_stepDigitBuffer.toInt(&ok);
    m_vm.setStepNumber(badge, ok ? number : value);
}

void AnnotationCanvasView::adjustWidthKey(double delta)
{
    // The draft's width is held between 1 and 20 here: 18 plus 5 gives 20. Without a draft the
    // view model makes the change.
    if (m_activeID)
        m_vm.setDraftLineWidth(std::clamp(m_vm.lineWidth() + delta, 1.0, 20.0), *m_activeID);
    else
        m_vm.adjustLineWidth(delta);
    redraw();
}

void AnnotationCanvasView::closeWindow()
{
    if (QWidget* w = window())
        w->close();
}

// Each press takes back one thing, from the most immediate outwards: the draft, the ruler drag,
// the crop, the selection and tool, then live text. Only when none of these is left does Escape
// close the window, so every earlier branch must return.
void AnnotationCanvasView::handleEscape()
{
    if (m_activeID) {
        m_vm.cancelActiveDraw();
        m_activeID.reset();
        redraw();
        return;
    }
    if (m_measureDrag) {
        m_measureDrag.reset();
        redraw();
        return;
    }
    const Rect whole = imageRect();
    // A crop rectangle covering the whole image counts as no crop, so Escape moves on to leaving
    // the tool instead of spending a press on it.
    if (m_vm.tool() == EditorTool::crop && m_vm.cropRect() && *m_vm.cropRect() != whole) {
        m_vm.setCropRect(std::nullopt);
        m_cropSession.reset();
        redraw();
        return;
    }
    if (!m_vm.selectedIDs().isEmpty() || m_vm.tool() != EditorTool::select) {
        m_vm.setSelectedIDs({});
        m_vm.lastCommittedID.reset();
        // Not through chooseTool(): nothing is remembered for the next editor.
        m_vm.setTool(EditorTool::select);
        redraw();
        return;
    }
    if (m_vm.showLiveText()) {
        m_vm.setShowLiveText(false);
        return;
    }
    if (Preferences::shared().defaults().boolValue(PreferenceKeys::escCopiesAndCloses)) {
        // When this callback is set it takes over both the copy and the close, so closeWindow() is
        // not called here.
        if (m_vm.commitCopyAndClose) {
            m_vm.commitCopyAndClose();
            return;
        }
        // If flattening yields no image, the base image is copied instead.
        ClipboardService::copy(m_vm.flattened().value_or(m_vm.baseImage()));
        if (m_vm.onImageCopied)
            m_vm.onImageCopied();
    }
    closeWindow();
}

void AnnotationCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    flagsChanged(event);
    // Qt can report releases for a key that is still held and repeating. Acting on them would end
    // the Space pan mode or a held ruler key too early.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        m_spaceHeld = false;
        // A running pan keeps its closed hand even after Space is let go.
        if (!m_panLastWindowPoint)
            applyCursor(toolCursor());
        event->accept();
        return;
    }
    if (m_vm.tool() == EditorTool::measure) {
        const qsizetype before = m_heldMeasureKeys.size();
        m_heldMeasureKeys.removeIf([&](const HeldMeasureKey& held) { return held.key == event->key(); });
        // A smaller list means the released key was held for the ruler, and only then is the
        // measurement worked out again.
        if (m_heldMeasureKeys.size() != before) {
            recomputeMeasurement();
            redraw();
        }
    }
    event->ignore();
}

// Runs for every press and release that reaches the key handlers, and keeps m_modifiers, which the
// cursor code reads between key events.
void AnnotationCanvasView::flagsChanged(QKeyEvent* event)
{
    Qt::KeyboardModifier flag = Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Shift:
        flag = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        flag = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        flag = Qt::AltModifier;
        break;
    case Qt::Key_Meta:
        flag = Qt::MetaModifier;
        break;
    default:
        m_modifiers = event->modifiers();
        return;
    }
    m_modifiers = event->modifiers();
    // On a modifier's own event, Qt's modifiers() may not yet include the change, so its bit is
    // set from the event type: pressing Alt sets it, releasing Alt clears it.
    m_modifiers.setFlag(flag, event->type() == QEvent::KeyPress);
    // The highlighter shows the eraser while Alt is held.
    if (m_vm.tool() == EditorTool::highlighter && !m_spaceHeld && !m_panLastWindowPoint && !m_eraseSession && !m_activeID)
        applyCursor(toolCursor());
}
