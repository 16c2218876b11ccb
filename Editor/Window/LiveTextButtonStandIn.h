#pragma once

#include "DesignSystem/HoverButton.h"

class EditorViewModel;

// Stand-in until the action bar lands: its selectable-text button alone, a 28-point icon
// button at the bar's leading edge that shows or hides the recognised text.
class LiveTextButtonStandIn : public HoverButton {
    Q_OBJECT
public:
    LiveTextButtonStandIn(EditorViewModel& model, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retitle();

    EditorViewModel& m_vm;
};
