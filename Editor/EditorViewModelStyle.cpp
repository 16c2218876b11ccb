// Choosing a tool and the per-tool styles: what a style change reaches, where it is stored and
// what the style controls show.

#include "Editor/EditorViewModel.h"

#include "Editor/EditorCanvasInterface.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <algorithm>
#include <cmath>

using Kind = Annotation::Kind;

namespace {

// adjustLineWidth applies this range, while setLineWidth stores the width it is given.
constexpr double kMinimumWidth = 1;
constexpr double kMaximumWidth = 20;
constexpr double kMinimumDim = 0.1;
constexpr double kMaximumDim = 0.9;

bool isRedaction(Kind kind) { return kind == Kind::blur || kind == Kind::pixelate; }
bool isRedactTool(EditorTool tool) { return tool == EditorTool::blur || tool == EditorTool::pixelate; }

Platform::DefaultsStore& defaults() { return Preferences::shared().defaults(); }

} // namespace

// Picks the tool whose stored style a change should update: the one for the kind shared by the
// selection, else for the last committed annotation, else the current tool. With the select tool
// active and one arrow selected, a new colour is stored for the arrow's style and not for select.
QString EditorViewModel::styleStorageKey() const
{
    if (const auto kind = selectionKind()) {
        if (const auto tool = editorToolStyleFor(*kind))
            return rawValue(*tool);
    }
    if (lastCommittedID) {
        if (const auto index = indexOf(*lastCommittedID)) {
            if (const auto tool = editorToolStyleFor(m_annotations[*index].kind))
                return rawValue(*tool);
        }
    }
    return rawValue(m_tool);
}

// The last committed annotation is a target only while nothing is selected, so a style change
// right after drawing reaches the new shape. Indices come out in ascending order and hold only
// until the list changes.
QList<qsizetype> EditorViewModel::restyleTargets() const
{
    QList<qsizetype> targets;
    if (!m_selectedIDs.isEmpty()) {
        for (qsizetype i = 0; i < m_annotations.size(); ++i) {
            if (m_selectedIDs.contains(m_annotations[i].id))
                targets.append(i);
        }
        return targets;
    }
    if (lastCommittedID) {
        if (const auto index = indexOf(*lastCommittedID))
            targets.append(*index);
    }
    return targets;
}

// Edits a copy and publishes it once, so several targets cause a single update, and none if no
// target is accepted. It records no undo step; callers that need one push it first.
bool EditorViewModel::restyle(const std::function<bool(const Annotation&)>& accepts, const std::function<void(Annotation&)>& change)
{
    QList<Annotation> list = m_annotations;
    bool wrote = false;
    for (qsizetype i : restyleTargets()) {
        if (!accepts(list[i]))
            continue;
        change(list[i]);
        wrote = true;
    }
    if (wrote)
        setAnnotations(list);
    return wrote;
}

// The undo step must be pushed before the change, and only when some target differs, so choosing
// the current style again leaves no empty step. The same predicate then limits the change to those
// targets.
void EditorViewModel::restyleRecorded(const std::function<bool(const Annotation&)>& differs, const std::function<void(Annotation&)>& change)
{
    const QList<qsizetype> targets = restyleTargets();
    if (std::none_of(targets.begin(), targets.end(), [&](qsizetype i) { return differs(m_annotations[i]); }))
        return;
    pushUndo();
    restyle(differs, change);
}

void EditorViewModel::giveWidth(Annotation& a, double width)
{
    a.lineWidth = width;
    // Width 4 gives 20 points, while width 2 gives 10 and is raised to 14.
    if (a.kind == Kind::text)
        a.fontSize = std::max(width * 5, 14.0); // the type follows, never below 14 points
}

namespace {

// The selection's shared value, else the last drawn annotation's, else the tool's.
template <typename T>
T displayed(const QList<Annotation>& annotations, const QSet<QUuid>& selected, const std::optional<QUuid>& lastCommitted,
            const std::function<bool(const Annotation&)>& kept, const std::function<T(const Annotation&)>& value,
            const std::function<bool(const T&, const T&)>& same, const T& fallback)
{
    // Only selected annotations that pass kept take part, so lines in a mixed selection do not
    // affect the fill style shown. If the values differ, the result comes from the last committed
    // annotation or the fallback, not from the first one found.
    std::optional<T> first;
    bool allSame = true;
    for (const Annotation& a : annotations) {
        if (!selected.contains(a.id) || !kept(a))
            continue;
        if (!first)
            first = value(a);
        else if (!same(*first, value(a)))
            allSame = false;
    }
    if (first && allSame)
        return *first;
    if (lastCommitted) {
        const auto it = std::find_if(annotations.begin(), annotations.end(), [&](const Annotation& a) { return a.id == *lastCommitted; });
        if (it != annotations.end() && kept(*it))
            return value(*it);
    }
    return fallback;
}

bool anyKind(const Annotation&) { return true; }

template <typename T>
bool equal(const T& a, const T& b)
{
    return a == b;
}

} // namespace

QString EditorViewModel::displayColorHex() const
{
    return displayed<QString>(
        m_annotations, m_selectedIDs, lastCommittedID, anyKind, [](const Annotation& a) { return a.colorHex; },
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }, m_colorHex);
}

double EditorViewModel::displayLineWidth() const
{
    return displayed<double>(m_annotations, m_selectedIDs, lastCommittedID, anyKind, [](const Annotation& a) { return a.lineWidth; },
                             equal<double>, m_lineWidth);
}

Annotation::FillStyle EditorViewModel::displayFillStyle() const
{
    return displayed<Annotation::FillStyle>(
        m_annotations, m_selectedIDs, lastCommittedID, [](const Annotation& a) { return a.kind == Kind::rectangle || a.kind == Kind::ellipse; },
        [](const Annotation& a) { return a.fillStyle; }, equal<Annotation::FillStyle>, m_fillStyle);
}

Annotation::TextStyle EditorViewModel::displayTextStyle() const
{
    return displayed<Annotation::TextStyle>(
        m_annotations, m_selectedIDs, lastCommittedID, [](const Annotation& a) { return a.kind == Kind::text; },
        [](const Annotation& a) { return a.textStyle; }, equal<Annotation::TextStyle>, m_textStyle);
}

double EditorViewModel::displayFontSize() const
{
    // Sizes less than half a point apart count as equal, and the first one is shown. Without a
    // text annotation to read from, the size a new text would get is used.
    return displayed<double>(
        m_annotations, m_selectedIDs, lastCommittedID, [](const Annotation& a) { return a.kind == Kind::text; },
        [](const Annotation& a) { return a.fontSize; }, [](const double& a, const double& b) { return std::abs(a - b) < 0.5; },
        newTextFontSize());
}

bool EditorViewModel::displayRounded() const
{
    return displayed<bool>(
        m_annotations, m_selectedIDs, lastCommittedID, [](const Annotation& a) { return a.kind == Kind::rectangle; },
        [](const Annotation& a) { return a.rounded; }, equal<bool>, m_roundedCorners);
}

// Looks for a redaction kind in the selection, then the last committed annotation, the current
// tool and the stored choice. Anything stored other than blur, including nothing, gives pixelate.
Annotation::Kind EditorViewModel::displayRedactKind() const
{
    if (const auto kind = selectionKind(); kind && isRedaction(*kind))
        return *kind;
    if (lastCommittedID) {
        if (const auto index = indexOf(*lastCommittedID); index && isRedaction(m_annotations[*index].kind))
            return m_annotations[*index].kind;
    }
    if (m_tool == EditorTool::blur)
        return Kind::blur;
    if (m_tool == EditorTool::pixelate)
        return Kind::pixelate;
    return defaults().string(PreferenceKeys::redactTool) == QStringLiteral("blur") ? Kind::blur : Kind::pixelate;
}

bool EditorViewModel::hasRedactTargets() const
{
    const QList<qsizetype> targets = restyleTargets();
    return std::any_of(targets.begin(), targets.end(), [&](qsizetype i) { return isRedaction(m_annotations[i].kind); });
}

// Publishes the stored values without writing them back. The width goes through publishLineWidth
// because setLineWidth would also store it and restyle the current targets.
void EditorViewModel::loadToolStyle(EditorTool tool)
{
    const Preferences preferences = Preferences::shared();
    const QString key = rawValue(tool);
    setColorHex(preferences.toolColorHex(key));
    publishLineWidth(preferences.toolStrokeWidth(key));
    setFillStyle(preferences.toolFillStyle(key));
    setRoundedCorners(preferences.toolRoundedCorners(key));
}

void EditorViewModel::chooseTool(EditorTool tool)
{
    // A style preview is undone before anything else changes, while the selection it was shown on
    // is still in place.
    revertStylePreview();
    setStylePopoverCount(0);
    // Text editing ends while the old tool and selection are still set, since both may change
    // below. There may be no canvas view.
    if (EditorCanvasInterface* canvas = canvasView())
        canvas->finishTextEditing();
    drawsThroughInk = editorToolGrabsInk(tool);
    setTool(tool);
    setShowLiveText(false);
    if (tool != EditorTool::select)
        setSelectedID(std::nullopt);
    // Once this is cleared, and with nothing selected, the controls show the new tool's style and
    // later changes are stored under that tool.
    lastCommittedID.reset();
    if (tool == EditorTool::crop)
        setCropRect(Platform::Rect(0, 0, m_displaySize.width, m_displaySize.height));
    else
        setCropRect(std::nullopt);
    // Crop is not remembered as the last tool, so the stored value stays at the one chosen before
    // it.
    if (tool != EditorTool::crop)
        defaults().set(PreferenceKeys::lastEditorTool, rawValue(tool));
    if (isRedactTool(tool))
        defaults().set(PreferenceKeys::redactTool, rawValue(tool));
    loadToolStyle(tool);
    // The highlighter needs text lines to snap to, so recognition starts here without showing the
    // text layer. The flags stop a second run while one is going on or after one has finished for
    // this image without finding text.
    if (tool == EditorTool::highlighter && !m_ocrResult && !m_isRunningOCR && !didAttemptHighlighterOCR)
        runOCR(false);
}

void EditorViewModel::applyColor(const QString& hex)
{
    setColorHex(hex);
    // The key is worked out from the current selection, so the colour is stored for the kind being
    // restyled. restyleRecorded then adds an undo step only if a target has another colour.
    Preferences::shared().setToolColorHex(hex, styleStorageKey());
    restyleRecorded([&hex](const Annotation& a) { return a.colorHex != hex; }, [&hex](Annotation& a) { a.colorHex = hex; });
}

// Records no undo step, so it can be called repeatedly during a drag; adjustLineWidth and
// setSizePreset push theirs first. Annotations of every kind accept the width, and text changes
// its font size with it.
void EditorViewModel::setLineWidth(double width)
{
    publishLineWidth(width);
    defaults().set(PreferenceKeys::toolStrokeWidthPrefix + styleStorageKey(), width);
    restyle(anyKind, [width](Annotation& a) { giveWidth(a, width); });
}

// Reaches one annotation by id, whether or not it is selected, and leaves the other restyle
// targets alone. If the id is not in the list, the width is still published and stored.
void EditorViewModel::setDraftLineWidth(double width, const QUuid& id)
{
    publishLineWidth(width);
    defaults().set(PreferenceKeys::toolStrokeWidthPrefix + styleStorageKey(), width);
    if (const auto index = indexOf(id)) {
        Annotation a = m_annotations[*index];
        giveWidth(a, width);
        replaceAnnotation(*index, a);
    }
}

void EditorViewModel::adjustLineWidth(double delta)
{
    if (!restyleTargets().isEmpty())
        pushUndo();
    // Steps from the current tool width, not from each target's own, so all targets end up equal.
    // A width of 19 plus 3 gives 22 and is held at 20.
    setLineWidth(std::min(std::max(m_lineWidth + delta, kMinimumWidth), kMaximumWidth));
}

void EditorViewModel::setSizePreset(int index)
{
    // An index outside the presets is ignored before the undo step is pushed.
    if (index < 0 || index >= int(sizePresets.size()))
        return;
    if (!restyleTargets().isEmpty())
        pushUndo();
    setLineWidth(sizePresets[std::size_t(index)]);
}

void EditorViewModel::applyRounded(bool on)
{
    setRoundedCorners(on);
    defaults().set(PreferenceKeys::toolRoundedCornersPrefix + styleStorageKey(), on);
    // Only rectangles accept the change, so other kinds in the selection stay as they are and
    // cannot cause an undo step on their own.
    restyleRecorded([on](const Annotation& a) { return a.kind == Kind::rectangle && a.rounded != on; },
                    [on](Annotation& a) { a.rounded = on; });
}

void EditorViewModel::setDimLevel(double level)
{
    // Levels are held between 0.1 and 0.9, so 0.95 is stored as 0.9.
    const double v = std::min(std::max(level, kMinimumDim), kMaximumDim);
    defaults().set(PreferenceKeys::annotationDimLevel, v);
    const auto selected = selectedAnnotation();
    if (!selected || selected->kind != Kind::spotlight)
        return;
    // One selected spotlight is enough to change them all, so the check covers the whole list: the
    // selected one may already have this level while another does not.
    const bool differs = std::any_of(m_annotations.begin(), m_annotations.end(),
                                     [v](const Annotation& a) { return a.kind == Kind::spotlight && a.dimLevel != v; });
    if (!differs)
        return;
    pushUndo();
    QList<Annotation> list = m_annotations;
    for (Annotation& a : list) {
        if (a.kind == Kind::spotlight)
            a.dimLevel = v;
    }
    setAnnotations(list);
}

// Swaps between blur and pixelate only, and does nothing from any other tool. Unlike chooseTool it
// keeps the selection, the last committed annotation and the current style.
void EditorViewModel::switchRedactTool(EditorTool tool)
{
    if (!isRedactTool(tool) || !isRedactTool(m_tool) || tool == m_tool)
        return;
    setTool(tool);
    defaults().set(PreferenceKeys::lastEditorTool, rawValue(tool));
    defaults().set(PreferenceKeys::redactTool, rawValue(tool));
}
