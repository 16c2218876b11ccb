#pragma once

#include "OCR/LiveText/HintCardSurface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The dimming layer behind a first-use hint card: it fills its parent, centres the card on a
// radial shade and reports a click anywhere outside the card. The card is a child of it, cut to
// its rounded shape, so clicks on the card, its padding included, stay the card's.
class HintCardScrim : public QWidget {
    Q_OBJECT
public:
    // The black of the shade: 42 % within 60 points of the centre, 55 % beyond 540.
    static constexpr double innerRadius = 60;
    static constexpr double outerRadius = 540;
    static constexpr double innerAlpha = 0.42;
    static constexpr double outerAlpha = 0.55;

    // Takes `card` as a child and covers all of `parent`.
    HintCardScrim(QWidget* card, QWidget* parent);

    QWidget* card() const { return m_card; }
    std::function<void()> onDismiss;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();

    QPointer<QWidget> m_card;
    HintCardSurface m_surface;
    bool m_pressed = false;
};
