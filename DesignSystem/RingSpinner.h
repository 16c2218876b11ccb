#pragma once

#include "DesignSystem/DynamicColor.h"

#include <QWidget>

class QVariantAnimation;

// The small spinning ring of work in progress: a faint full track and a 70 % arc of the same
// colour that turns clockwise once every 0.75 s while shown, and stands still when reduce
// motion is on. Stop it by removing or hiding it.
class RingSpinner : public QWidget {
    Q_OBJECT
public:
    RingSpinner(const DynamicColor& color, double size, double lineWidth, QWidget* parent = nullptr);

    // Starts as the desktop's setting; callers may override it, like any inherited setting.
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return m_reduceMotion; }

    bool isSpinning() const;
    // The arc's rotation in degrees, clockwise from rest.
    double angle() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinning(bool shown);

    DynamicColor m_color;
    double m_size;
    double m_lineWidth;
    bool m_reduceMotion;
    QVariantAnimation* m_rotation;
};
