#include "Editor/Window/EditorRedactTypeControl.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Until the palette's glyphs are installed: a grid of tiles for pixelate, soft rings for blur.
void plainToolGlyph(QPainter& p, EditorTool tool, const QRectF& frame, const QColor& ink)
{
    const QRectF r = frame.adjusted(frame.width() * 0.15, frame.height() * 0.15, -frame.width() * 0.15, -frame.height() * 0.15);
    if (tool == EditorTool::pixelate) {
        const double cell = r.width() / 3;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                QColor c = ink;
                c.setAlphaF((row + col) % 2 == 0 ? 1.0f : 0.45f);
                p.fillRect(QRectF(r.left() + col * cell, r.top() + row * cell, cell - 0.8, cell - 0.8), c);
            }
        }
        return;
    }
    for (int i = 0; i < 3; ++i) {
        QColor c = ink;
        c.setAlphaF(1.0f - 0.3f * float(i));
        p.setPen(QPen(c, 1.5));
        const double grow = i * r.width() / 6;
        p.drawEllipse(QRectF(r.center(), QSizeF()).adjusted(-r.width() / 6 - grow, -r.width() / 6 - grow,
                                                            r.width() / 6 + grow, r.width() / 6 + grow));
    }
}

EditorRedactTypeControl::ToolGlyphPainter& toolGlyphPainter()
{
    static EditorRedactTypeControl::ToolGlyphPainter painter = &plainToolGlyph;
    return painter;
}

Annotation::Kind kindOf(EditorTool tool) { return tool == EditorTool::blur ? Annotation::Kind::blur : Annotation::Kind::pixelate; }

} // namespace

EditorRedactTypeControl::EditorRedactTypeControl(EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, QSize(34, 30), QStringLiteral("Pixelate or Blur"), {}, parent)
{
}

void EditorRedactTypeControl::setToolGlyphPainter(ToolGlyphPainter painter)
{
    toolGlyphPainter() = painter ? std::move(painter) : ToolGlyphPainter(&plainToolGlyph);
}

Annotation::Kind EditorRedactTypeControl::currentKind() const
{
    const auto& marked = model().markedStyleBaseline();
    return marked ? marked->redactKind : model().displayRedactKind();
}

EditorTool EditorRedactTypeControl::currentTool() const
{
    return currentKind() == Annotation::Kind::blur ? EditorTool::blur : EditorTool::pixelate;
}

void EditorRedactTypeControl::choose(EditorTool tool)
{
    EditorViewModel& vm = model();
    if (vm.hasRedactTargets()) {
        vm.beginStylePreview();
        vm.previewRedactKind(kindOf(tool));
        vm.commitStylePreview();
        Preferences::shared().defaults().set(PreferenceKeys::redactTool, rawValue(tool));
        vm.switchRedactTool(tool);
    } else {
        vm.chooseTool(tool);
    }
    setShowPopover(false);
}

void EditorRedactTypeControl::paintGlyph(QPainter& p, const QRectF& glyph)
{
    toolGlyphPainter()(p, currentTool(), glyph, Theme::Colors::textPrimary().current());
}

void EditorRedactTypeControl::fillPopover(EditorStylePopover& popover)
{
    auto* list = new EditorStyleList(model(), 148);
    for (const EditorTool tool : {EditorTool::pixelate, EditorTool::blur}) {
        EditorStyleRow::Behaviour row;
        row.paint = [tool](QPainter& p, const QRectF& r) {
            toolGlyphPainter()(p, tool, QRectF(r.left(), r.center().y() - 12, 24, 24), Theme::Colors::textPrimary().current());
            p.setFont(Theme::Typography::body());
            p.setPen(Theme::Colors::textPrimary().current());
            p.drawText(r.adjusted(24 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, editorToolLabel(tool));
            p.setFont(Theme::Typography::caption());
            p.setPen(Theme::Colors::textSecondary().current());
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, editorToolShortcutHint(tool));
        };
        row.isActive = [this, tool] { return currentTool() == tool; };
        row.onHover = EditorStyleRow::previewOnEnter(model(), [tool](EditorViewModel& vm) { vm.previewRedactKind(kindOf(tool)); });
        row.onClick = [this, tool] { choose(tool); };
        list->addRow(new EditorStyleRow(26, std::move(row), list));
    }
    popover.setContent(list);
}
