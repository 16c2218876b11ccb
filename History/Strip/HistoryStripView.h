#pragma once

#include "History/Strip/HistoryCardView.h"
#include "History/Strip/HistoryFilter.h"
#include "History/Strip/HistoryStripScrollController.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <functional>

class CaptureHistoryStore;
class HistoryStripScroller;
class QLabel;
class QStackedLayout;
class QToolButton;

namespace Platform {
class DefaultsStore;
}

// The content of the history strip: a dark sheet with rounded top corners. Its header holds
// the filter chips (all captures or only saved ones), how many captures the history keeps and
// a menu to open the history folder or clear it; below, the captures run as one row of cards
// with paging arrows while there is more to see, or a short message when there is nothing.
// A reset (each opening) sets the filter back to all and scrolls to the start.
class HistoryStripView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        CaptureHistoryStore* store = nullptr;
        Platform::DefaultsStore* defaults = nullptr;
        HistoryCardView::Context cards;
        std::function<bool()> reduceMotion;
        // A compositor shows what lies behind the sheet.
        bool translucent = false;
        // Shows the history folder in the file manager.
        std::function<void(const QString& folder)> openFolder;
        // Asks before the history is cleared; true: clear.
        std::function<bool(QWidget* over)> confirmClear;
        // Every card's thumbnail frame, in this view's coordinates, whenever one moves.
        std::function<void(const QHash<QUuid, QRectF>&)> cardFramesChanged;
        // The pointer entered or left a card's thumbnail.
        std::function<void(const QUuid&, bool inside)> cardHover;
    };

    HistoryStripView(Environment environment, std::function<void()> dismiss, QWidget* parent = nullptr);

    HistoryFilter filter() const { return m_filter; }
    void setFilter(HistoryFilter filter);
    // Back to all captures and the start of the row.
    void reset();
    void page(int direction);

    HistoryStripScrollController& scroller() { return m_scroller; }
    const QList<QPointer<HistoryCardView>>& cards() const { return m_cards; }
    QHash<QUuid, QRectF> cardFrames() const;
    // Each card shows its hover layers exactly when it is the one named.
    void syncHover(const std::optional<QUuid>& id);

    // What the header and the empty state say now.
    QString statusText() const;
    QString statusHelp() const;
    bool showsEmptyState() const;
    HistoryFilters::EmptyState emptyState() const;
    bool showsFilterChips() const;
    bool showsLeftArrow() const;
    bool showsRightArrow() const;
    // Runs the menu's "Clear History…" item.
    // The sheet's material: see-through under a compositor, opaque without one.
    void setTranslucent(bool translucent);
    void clearHistory();
    void openHistoryFolder();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool historyEnabled() const;
    qint64 retention() const;
    void rebuild();
    void rebuildSoon();
    void updateHeader();
    void updateArrows();
    void reportFrames();
    void layoutOverlays();

    Environment m_env;
    std::function<void()> m_dismiss;
    HistoryFilter m_filter = HistoryFilter::all;
    HistoryStripScrollController m_scroller;
    HistoryStripScroller* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_emptyState = nullptr;
    QStackedLayout* m_stack = nullptr;
    QList<QWidget*> m_chips;
    QWidget* m_savedOnlyChip = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_options = nullptr;
    QWidget* m_newerArrow = nullptr;
    QWidget* m_olderArrow = nullptr;
    QList<QPointer<HistoryCardView>> m_cards;
    QHash<QUuid, QRectF> m_reportedFrames;
    bool m_rebuildQueued = false;
};
