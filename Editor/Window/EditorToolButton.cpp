/*
 * Paints one tool's glyph and hands the button's tool to a callback when clicked. The owner pushes
 * the tool and the selected state in through the setters, which ask for a repaint; a click does
 * not select the button by itself.
 */
#include "Editor/Window/EditorToolButton.h"

#include "DesignSystem/ToolGlyph.h"
#include "Editor/Window/EditorBarPainting.h"
#include "Editor/Window/EditorControlTooltip.h"

#include <QPainter>

EditorToolButton::EditorToolButton(EditorTool tool, std::function<void(EditorTool)> choose, QWidget* parent)
    : HoverButton([this, choose] {
          // Reads the member at click time, not the constructor's argument, so after setTool the
          // click chooses the tool now shown.
          if (choose)
              choose(m_tool);
      }, parent),
      m_tool(tool)
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    setTool(tool);
}

void EditorToolButton::setTool(EditorTool tool)
{
    m_tool = tool;
    setObjectName(QStringLiteral("tool.") + rawValue(tool));
    setEditorControlTooltip(*this, editorToolLabel(tool), editorToolShortcutHint(tool));
    update();
}

void EditorToolButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void EditorToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = rect();
    EditorBarPainting::hover(painter, r, highlight());
    // Drawn over the hover and under the glyph, so the order of these calls matters.
    if (m_selected)
        EditorBarPainting::selectedFill(painter, r.adjusted(1, 1, -1, -1), true);
    ToolGlyph::paint(painter, m_tool, r.center(), EditorBarPainting::foreground(m_selected));
}
