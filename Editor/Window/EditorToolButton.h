#pragma once

#include "DesignSystem/HoverButton.h"
#include "Models/EditorTool.h"

// One tool of the palette: the tool's glyph in a 30-point square, white on the accent fill
// while its tool is current, with the toolbar hover behind it. A click chooses the tool, also
// when it is current already. The redaction slot changes the tool it shows.
class EditorToolButton : public HoverButton {
    Q_OBJECT
public:
    EditorToolButton(EditorTool tool, std::function<void(EditorTool)> choose, QWidget* parent = nullptr);

    EditorTool tool() const { return m_tool; }
    void setTool(EditorTool tool);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    static constexpr int side = 30;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorTool m_tool;
    bool m_selected = false;
};
