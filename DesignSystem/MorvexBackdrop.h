#pragma once

#include <QPointF>
#include <QWidget>

// The dark, starry background of the first-run and permission windows: a deep gradient, a
// violet glow and a fixed field of faint stars. Fills whatever its parent gives it.
class MorvexBackdrop : public QWidget {
    Q_OBJECT
public:
    // `glow` is a unit point (fractions of width and height from the top left).
    explicit MorvexBackdrop(QPointF glow, QWidget* parent = nullptr);

    QPointF glow() const { return m_glow; }

    static constexpr int starCount = 90;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF m_glow;
};
