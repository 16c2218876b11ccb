#pragma once

#include "History/Strip/HistoryCardActions.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class HistoryCircleButton;
class HistoryPillButton;

// One capture in the history strip: its rounded thumbnail with its age under it. Under the
// pointer the thumbnail darkens and shows the action bar and the delete disc; a capture open
// right now as a card or in an editor wears a green border and an "Open" badge. A click on
// the thumbnail reopens the capture; dragging it hands out a copy of its file.
class HistoryCardView : public QWidget {
    Q_OBJECT
public:
    struct Context {
        HistoryCardActions::Environment* actions = nullptr;
        std::function<QImage(const HistoryEntry&)> thumbnail;
        std::function<bool(const QUuid&)> isOpen;
        std::function<QDateTime()> now;
        // Runs a drag to its end; none: the platform's drag.
        std::function<Qt::DropAction(class QDrag&)> runDrag;
        // Whether the button that began a drag is still down; none: the platform's state.
        std::function<bool()> buttonHeld;
    };

    static constexpr int cardWidth = 232;
    static constexpr int thumbnailHeight = 146;
    static constexpr int captionGap = 7;
    static constexpr int cornerInset = 8;

    HistoryCardView(const HistoryEntry& entry, Context& context, std::function<void()> dismiss, QWidget* parent = nullptr);

    const HistoryEntry& entry() const { return m_actions.entry(); }
    HistoryCardActions& actions() { return m_actions; }
    // The same capture as the store has it now (saved meanwhile, say).
    void setEntry(const HistoryEntry& entry);
    bool isHovering() const { return m_hovering; }
    // The hover layers on or off, as the pointer or a re-synchronisation says.
    void setHovering(bool hovering);
    // The thumbnail's block, in the card's coordinates: what tracks the pointer.
    static QRect thumbnailRect() { return {0, 0, cardWidth, thumbnailHeight}; }
    QString caption() const;

    QSize sizeHint() const override;

signals:
    // The pointer entered (true) or left (false) the thumbnail.
    void hoverChanged(const QUuid& id, bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pointerAt(QPoint point);
    void layoutControls();
    void beginDrag();
    void runDrag(const QString& file);

    Context& m_context;
    HistoryCardActions m_actions;
    QWidget* m_actionBar = nullptr;
    HistoryPillButton* m_restore = nullptr;
    HistoryCircleButton* m_save = nullptr;
    HistoryCircleButton* m_delete = nullptr;
    bool m_hovering = false;
    bool m_insideThumbnail = false;
    bool m_makingDragFile = false;
    std::optional<QPoint> m_pressAt;
};
