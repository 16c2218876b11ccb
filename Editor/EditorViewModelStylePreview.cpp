// Hover previews of the style popovers: shown without an undo step or a stored value, then
// committed as one undo step or reverted.

#include "Editor/EditorViewModel.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <algorithm>

using Kind = Annotation::Kind;

void EditorViewModel::beginStylePreview()
{
    // A nested call keeps the first baseline. A fresh snapshot here would record already previewed
    // values as the state to go back to.
    if (m_stylePreviewBaseline)
        return;
    m_stylePreviewBaseline = snapshot();
    m_stylePreviewWorking = WorkingStyle{m_colorHex, m_lineWidth, m_fillStyle, m_roundedCorners, m_textStyle};
    // Read through the display getters before any preview changes the canvas or the working style,
    // so these are the values in force when the popover opened.
    m_markedStyle = MarkedStyle{displayLineWidth(), displayFontSize(), displayFillStyle(),
                                displayColorHex(),  displayTextStyle(), displayRedactKind()};
    m_previewTouchedCanvas = false;
    m_previewTouchedColor = false;
    m_previewTouchedWidth = false;
    m_previewTouchedFill = false;
    m_previewTouchedTextStyle = false;
}

// Every preview shows on all the targets it accepts, even those already holding the value, so a
// click on the current value still makes an undo step. Outside a preview nothing happens: the
// change could be neither committed nor reverted.

void EditorViewModel::previewColor(const QString& hex)
{
    if (!m_stylePreviewBaseline)
        return;
    setColorHex(hex);
    m_previewTouchedColor = true;
    // The canvas flag is only ever raised during a preview. One hover that reached an annotation
    // is enough for the commit to make an undo step, whatever later hovers do.
    if (restyle([](const Annotation&) { return true; }, [&hex](Annotation& a) { a.colorHex = hex; }))
        m_previewTouchedCanvas = true;
}

void EditorViewModel::previewWidth(double width)
{
    if (!m_stylePreviewBaseline)
        return;
    publishLineWidth(width);
    m_previewTouchedWidth = true;
    if (restyle([](const Annotation&) { return true; }, [width](Annotation& a) { giveWidth(a, width); }))
        m_previewTouchedCanvas = true;
}

void EditorViewModel::previewFillStyle(Annotation::FillStyle style)
{
    if (!m_stylePreviewBaseline)
        return;
    setFillStyle(style);
    m_previewTouchedFill = true;
    // Only rectangles and ellipses take a fill. With none among the targets the canvas flag stays
    // down, yet the working style has changed and its own flag still gets it stored on commit.
    const auto shape = [](const Annotation& a) { return a.kind == Kind::rectangle || a.kind == Kind::ellipse; };
    if (restyle(shape, [style](Annotation& a) { a.fillStyle = style; }))
        m_previewTouchedCanvas = true;
}

void EditorViewModel::previewTextStyle(Annotation::TextStyle style)
{
    if (!m_stylePreviewBaseline)
        return;
    setTextStyle(style);
    m_previewTouchedTextStyle = true;
    if (restyle([](const Annotation& a) { return a.kind == Kind::text; }, [style](Annotation& a) { a.textStyle = style; }))
        m_previewTouchedCanvas = true;
}

void EditorViewModel::previewRedactKind(Annotation::Kind kind)
{
    // The kind itself is overwritten below, so anything but the two redaction kinds would turn a
    // redaction into another sort of annotation.
    if (!m_stylePreviewBaseline || (kind != Kind::blur && kind != Kind::pixelate))
        return;
    const auto redaction = [](const Annotation& a) { return a.kind == Kind::blur || a.kind == Kind::pixelate; };
    if (restyle(redaction, [kind](Annotation& a) { a.kind = kind; }))
        m_previewTouchedCanvas = true;
}

void EditorViewModel::commitStylePreview()
{
    if (!m_stylePreviewBaseline)
        return;
    if (m_previewTouchedCanvas) {
        // The state from before the first hover goes on the stack, not the current one. Hovering
        // red, green and blue and then committing gives one undo step, which leads back past all
        // three.
        m_undoStack.append(*m_stylePreviewBaseline);
        m_redoStack.clear();
        refreshHistoryFlags();
    }
    if (m_stylePreviewWorking) {
        const WorkingStyle& was = *m_stylePreviewWorking;
        Preferences preferences = Preferences::shared();
        const QString key = styleStorageKey();
        // The flag catches a value that was picked but equals the starting one, where a comparison
        // alone would see no change and store nothing. The comparison catches changes made by
        // other means than a preview.
        if (m_previewTouchedColor || m_colorHex != was.colorHex)
            preferences.setToolColorHex(m_colorHex, key);
        if (m_previewTouchedWidth || m_lineWidth != was.lineWidth)
            preferences.defaults().set(PreferenceKeys::toolStrokeWidthPrefix + key, m_lineWidth);
        if (m_previewTouchedFill || m_fillStyle != was.fillStyle)
            preferences.setToolFillStyle(m_fillStyle, key);
        // No preview method here changes the corners, so there is no flag and the difference alone
        // decides.
        if (m_roundedCorners != was.roundedCorners)
            preferences.defaults().set(PreferenceKeys::toolRoundedCornersPrefix + key, m_roundedCorners);
        // Stored once for all tools, unlike the values above, which go under the tool's key.
        if (m_previewTouchedTextStyle || m_textStyle != was.textStyle)
            preferences.setAnnotationTextStyle(m_textStyle);
    }
    clearStylePreview();
}

void EditorViewModel::revertStylePreview()
{
    if (!m_stylePreviewBaseline)
        return;
    // When no hover reached an annotation the list still matches the baseline and is left alone.
    if (m_previewTouchedCanvas)
        restore(*m_stylePreviewBaseline);
    if (m_stylePreviewWorking) {
        // Put back after the restore, so the working style ends at its starting values whatever
        // the restore did to it. Nothing is written to the preferences.
        const WorkingStyle was = *m_stylePreviewWorking;
        setColorHex(was.colorHex);
        publishLineWidth(was.lineWidth);
        setFillStyle(was.fillStyle);
        setRoundedCorners(was.roundedCorners);
        setTextStyle(was.textStyle);
    }
    clearStylePreview();
}

// Ends the preview: without a baseline every preview method, the commit and the revert return at
// once. It has to run last in both of those, as they read the baseline and the working style up to
// the end.
void EditorViewModel::clearStylePreview()
{
    m_stylePreviewBaseline.reset();
    m_stylePreviewWorking.reset();
    m_markedStyle.reset();
    m_previewTouchedCanvas = false;
    m_previewTouchedColor = false;
    m_previewTouchedWidth = false;
    m_previewTouchedFill = false;
    m_previewTouchedTextStyle = false;
}
