#pragma once

#include <QScrollArea>

class HistoryStripScrollController;

// The scrolling surface under the strip's row of cards: a vertical notched wheel scrolls the
// row sideways; touchpad scrolling, and a wheel turned sideways, keep the standard handling.
class HistoryStripScroller : public QScrollArea {
    Q_OBJECT
public:
    HistoryStripScroller(HistoryStripScrollController& controller, QWidget* parent = nullptr);

    // The row; its width is its own, its height follows the scroller.
    void setContent(QWidget* content);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HistoryStripScrollController& m_controller;
};
