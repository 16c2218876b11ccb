#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>

#include <functional>


// The paging state of the strip's row: whether more lies hidden on either side, and paging by
// whole card slots with one card of overlap. Main thread.
class HistoryStripScrollController : public QObject {
    Q_OBJECT
public:
    // A side counts as scrollable only when more than this lies hidden beyond it.
    static constexpr double edgeSlack = 2;
    // One card (232) and the gap between cards (12): the unit of paging.
    static constexpr double cardSlot = 244;
    // Points per unit of a notched wheel's delta.
    static constexpr double coarseWheelFactor = 24;
    static constexpr int pagingMilliseconds = 250;

    explicit HistoryStripScrollController(QObject* parent = nullptr);

    // Where a page in `direction` (+1 towards the end, −1 towards the start) lands.
    static double pageTarget(double visibleWidth, double currentX, double documentWidth, int direction);
    // Where a vertical wheel delta moves the row; `precise` deltas are in points already.
    static double wheelTarget(double currentX, double delta, bool precise, double documentWidth, double visibleWidth);

    bool canScrollLeft() const { return m_canScrollLeft; }
    bool canScrollRight() const { return m_canScrollRight; }

    // The scroll area it pages; set by the scroller when it is made.
    void attach(QScrollArea* area);
    QScrollArea* scrollArea() const { return m_area; }
    // Read at every scroll; none: motion is never reduced.
    void setReduceMotion(std::function<bool()> reduceMotion) { m_reduceMotion = std::move(reduceMotion); }

    void page(int direction);
    // Puts document x at the left edge: animated unless motion is reduced.
    void scrollTo(double x);
    void refresh();

signals:
    void canScrollChanged();

private:
    QPointer<QScrollArea> m_area;
    QPointer<QPropertyAnimation> m_animation;
    std::function<bool()> m_reduceMotion;
    bool m_canScrollLeft = false;
    bool m_canScrollRight = false;
};
