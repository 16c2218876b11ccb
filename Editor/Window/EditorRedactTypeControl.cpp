/*
 * Offers pixelate and blur on a bar button with a two-row popover. No choice is stored here: the
 * face and the check mark ask the view model each time they are needed. Hovering a row previews
 * its kind on the model, and a click goes through choose, which either commits a restyle or only
 * picks a tool.
 */
#include "Editor/Window/EditorRedactTypeControl.h"

#include "DesignSystem/Theme.h"
#include "DesignSystem/ToolGlyph.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QPainter>

namespace {

// Every tool other than blur comes out as pixelate, so pass only the two redaction tools.
Annotation::Kind kindOf(EditorTool tool) { return tool == EditorTool::blur ? Annotation::Kind::blur : Annotation::Kind::pixelate; }

} // namespace

EditorRedactTypeControl::EditorRedactTypeControl(EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, QSize(34, 30), QStringLiteral("Pixelate or Blur"), {}, parent)
{
}

Annotation::Kind EditorRedactTypeControl::currentKind() const
{
    // During a preview the displayed kind follows the hovered row. Reading the baseline first
    // keeps the face and the check mark still until a choice is committed.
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
        // Begins its own preview instead of relying on a hover, since choose can also be called
        // directly. The change must be previewed before the commit, which is what makes it stick.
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
    ToolGlyph::paint(p, currentTool(), glyph.center(), Theme::Colors::textPrimary().current());
}

void EditorRedactTypeControl::fillPopover(EditorStylePopover& popover)
{
    auto* list = new EditorStyleList(model(), 148);
    for (const EditorTool tool : {EditorTool::pixelate, EditorTool::blur}) {
        EditorStyleRow::Behaviour row;
        // The tool is captured by value because the row calls these functions long after the loop
        // has ended.
        row.paint = [tool](QPainter& p, const QRectF& r) {
            ToolGlyph::paint(p, tool, QPointF(r.left() + 12, r.center().y()), Theme::Colors::textPrimary().current());
            p.setFont(Theme::Typography::body());
            p.setPen(Theme::Colors::textPrimary().current());
            // The glyph is centred in a column 24 wide and the label starts 8 after it. With a
            // left edge of 10, the glyph's centre is at 22 and the label begins at 42.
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
