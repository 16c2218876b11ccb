#pragma once

#include "DesignSystem/HoverButton.h"

class QVariantAnimation;

// The small round close button over the card's top-left corner; it shows and takes clicks
// only while the pointer is over the toast.
class CloseAffordance : public HoverButton {
    Q_OBJECT
public:
    CloseAffordance(std::function<void()> action, bool reduceMotion, QWidget* parent = nullptr);

    void setVisibleAffordance(bool visible);
    bool isVisibleAffordance() const { return m_visible; }
    double opacity() const { return m_opacity; }
    bool isHot() const { return isHovering(); }

    static constexpr int side = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hits(const QPointF& point) const override;
    bool isArmed() const override { return m_visible; }

private:
    bool m_reduceMotion;
    bool m_visible = false;
    double m_opacity = 0;
    QVariantAnimation* m_fade;
};
