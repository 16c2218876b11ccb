#pragma once

#include "QuickAccess/Cards/CardViewContext.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QuickAccessPile;

// The strip at the bottom of a pile's panel that carries the "Close All" pill while the pile
// holds two or more cards, at the corner's side. It reports the pill's frame to the controller,
// which lets the pointer through everywhere else. The pill keeps its point sizes on every
// display; only the strip's insets follow the pile's scale.
class CloseAllBarView : public QWidget {
    Q_OBJECT
public:
    CloseAllBarView(QuickAccessPile& pile, CardViewContext context, QWidget* parent);
    ~CloseAllBarView() override;

    // The pill in this view (top left, y down); none while it is not shown.
    std::optional<QRectF> pillFrame() const;
    // Where the pill goes in a bar of that size.
    static QRectF pillFrame(QSizeF bar, PreviewPosition position, double scale);
    static QSizeF pillSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sync();
    // The pill's tooltip while the pointer is on it, else none.
    void reportTip(bool onPill);

    QPointer<QuickAccessPile> m_pile;
    CardViewContext m_context;
    QRectF m_reported;
    bool m_reportedOnce = false;
    bool m_pressed = false;
    bool m_tipShown = false;
    const QUuid m_tipId = QUuid::createUuid();
};
