#pragma once

#include "DesignSystem/DynamicColor.h"
#include "Settings/Pages/SettingsTab.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

// One row of the settings sidebar: the page's glyph and title on a rounded highlight that
// marks the chosen page (and, faintly, the row under the pointer). The whole row takes clicks.
class SidebarItem : public QWidget {
    Q_OBJECT
public:
    SidebarItem(SettingsTab tab, std::function<void()> action, QWidget* parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    // Moves the highlight; animated with the design's quick motion when asked.
    void setSelected(bool selected, bool animated);
    bool isHovering() const { return m_hovering; }

    // The colour of glyph and title.
    const DynamicColor& foreground() const;

    QSize sizeHint() const override { return {216, rowHeight}; }

    static constexpr int rowHeight = 32;
    static constexpr int glyphFrame = 18;
    static constexpr int padding = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SettingsTab m_tab;
    std::function<void()> m_action;
    bool m_selected = false;
    bool m_hovering = false;
    bool m_pressed = false;
    double m_emphasis = 0; // 1 while drawn as selected
    QVariantAnimation* m_animation;
};
