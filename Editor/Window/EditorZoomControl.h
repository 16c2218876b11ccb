#pragma once

#include <QWidget>

#include <optional>

class EditorViewModel;

// The action bar's zoom percentage: a click fits the view, a sideways drag scrubs the zoom
// (150 points per doubling, from the zoom the drag started with).
class EditorZoomControl : public QWidget {
    Q_OBJECT
public:
    explicit EditorZoomControl(EditorViewModel& model, QWidget* parent = nullptr);

    // "n%" of the true scale, never below 1 %.
    static QString text(double trueScale);
    // The zoom a scrub of `dx` points from `base` gives: within 0.25…8, snapped to 1 nearby.
    static double scrubbed(double base, double dx);

    static constexpr double pointsPerDoubling = 150;
    static constexpr double dragStart = 2;

    QSize sizeHint() const override;
    std::optional<double> scrubBase() const { return m_scrubBase; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EditorViewModel& m_vm;
    std::optional<QPointF> m_pressAt;
    std::optional<double> m_scrubBase;
    bool m_hovered = false;
};
