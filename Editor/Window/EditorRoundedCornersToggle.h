#pragma once

#include "DesignSystem/HoverButton.h"

// The palette's rounded-corners switch: a small rounded outline, white on the accent fill
// while on. A click asks for the opposite of the state shown.
class EditorRoundedCornersToggle : public HoverButton {
    Q_OBJECT
public:
    EditorRoundedCornersToggle(std::function<void(bool on)> apply, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};
