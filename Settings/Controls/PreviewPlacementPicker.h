#pragma once

#include "Models/PreviewPosition.h"

#include <QWidget>

#include <array>
#include <optional>

class QVariantAnimation;

namespace Platform {
class DefaultsStore;
}

// A miniature screen on which the user picks the corner where preview cards pile up: a menu
// bar, four corner zones and a mock stack of two cards in the chosen corner, with a caption
// naming the hovered corner, else the chosen one. A click on a zone stores its corner under
// "previewPosition" at once; a stored text that names no corner shows as the bottom right and
// stays until a click. When the picker first shows, rings pulse on the other corners. It draws
// light or dark after its own palette, so a dark window around it draws it dark.
class PreviewPlacementPicker : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPlacementPicker(Platform::DefaultsStore& defaults, QWidget* parent = nullptr);
    ~PreviewPlacementPicker() override;

    void setReduceMotion(bool reduceMotion);

    PreviewPosition chosenCorner() const;
    std::optional<PreviewPosition> hoveredCorner() const { return m_hovered; }
    QString captionText() const;
    bool showsPulse() const { return m_showsPulse; }
    void select(PreviewPosition corner);

    // The miniature screen's place in the picker; the rectangles below are in its own
    // coordinates (origin top left, y down).
    QRect screenRect() const;
    static QRect zoneRect(PreviewPosition corner);
    static QRect affordanceRect(PreviewPosition corner);
    static QRect frontCardRect(PreviewPosition corner);
    static QRect backCardRect(PreviewPosition corner);
    static QRect menuBarRect() { return {0, 0, screenWidth, menuBarHeight}; }
    static std::array<QPointF, 3> menuBarDotCentres();
    // The front card where it is drawn now (moving while the stack slides).
    QRectF drawnFrontCard() const;

    static QString cornerTitle(PreviewPosition corner);

    static constexpr int screenWidth = 300;
    static constexpr int screenHeight = 180;
    static constexpr int menuBarHeight = 16;
    static constexpr int captionWidth = 380;
    static constexpr int captionHeight = 28;
    static constexpr int spacing = 8;
    static constexpr int pulseMs = 1600;
    static constexpr int pulseRepeats = 3;
    static constexpr int pulseEndMs = 4900;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Zone;
    class Stack;

    void refresh();
    void setHovered(PreviewPosition corner, bool inside);
    void stopPulse();
    double pulseProgress() const { return m_pulse; }

    Platform::DefaultsStore& m_defaults;
    bool m_reduceMotion;
    std::optional<PreviewPosition> m_hovered;
    std::optional<PreviewPosition> m_shownCorner;
    bool m_showsPulse = true;
    bool m_pulseStarted = false;
    double m_pulse = 0;
    QVariantAnimation* m_pulseAnimation;
    QVariantAnimation* m_slide;
    QRectF m_slideFrom;
    QRectF m_slideTo;
    QPointF m_backFrom;
    QPointF m_backTo;
    double m_slideProgress = 1;
    std::array<QWidget*, 4> m_zones{};
    QWidget* m_stack = nullptr;
};
