/*
 * Frames an editor's content in a top-level window without system decorations, with resize grips
 * and window buttons laid over it. There is no layout: resizeEvent gives the content the full
 * rectangle, and layoutGrips places the overlays. Size and window-state changes both lead there,
 * and it raises the grips first and the buttons last, so a button wins where they overlap. The
 * buttons only report a click through a signal, which the constructor maps to closing, minimising
 * or toggling the maximised state.
 */
#include "Editor/Window/EditorWindow.h"

#include "Editor/Window/EditorWindowButtons.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace {

// An invisible strip (or corner) along the window's edge that resizes it: through the window
// manager, else by following the pointer itself.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), m_edges(edges)
    {
        // A grip with both a horizontal and a vertical edge is a corner. Top-left and bottom-right
        // lie on one diagonal and share a cursor; the other two corners use the opposite one.
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical)
            setCursor(edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge) ? Qt::SizeFDiagCursor
                                                                                                      : Qt::SizeBDiagCursor);
        else
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QWindow* handle = window()->windowHandle();
        // When the platform takes over the resize, m_from stays null and the move handler below
        // does nothing. The manual path runs only if there is no native window yet or the request
        // is refused.
        if (handle && handle->startSystemResize(m_edges))
            return;
        // Global coordinates are needed because the grip itself moves with the edge during the
        // drag.
        m_from = window()->geometry();
        m_pressAt = event->globalPosition().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_from.isNull() || !(event->buttons() & Qt::LeftButton))
            return;
        // Measured from the press, not from the previous move, so movement beyond a size limit
        // does not add up to an offset between pointer and edge.
        const QPoint d = event->globalPosition().toPoint() - m_pressAt;
        const QSize min = window()->minimumSize();
        const QSize max = window()->maximumSize();
        // The edges dragged move; the opposite ones stay where they were.
        const int dx = m_edges & Qt::LeftEdge ? -d.x() : m_edges & Qt::RightEdge ? d.x() : 0;
        const int dy = m_edges & Qt::TopEdge ? -d.y() : m_edges & Qt::BottomEdge ? d.y() : 0;
        // The size is clamped first and the position derived from it, which keeps the opposite
        // edge still at a limit. Take left 100, width 800, minimum 600 and a left edge dragged 300
        // to the right: the width asked for is 500, clamped to 600, and x becomes 899 + 1 - 600 =
        // 300, so the right side remains at 900.
        const int w = std::clamp(m_from.width() + dx, min.width(), max.width());
        const int h = std::clamp(m_from.height() + dy, min.height(), max.height());
        const int x = m_edges & Qt::LeftEdge ? m_from.right() + 1 - w : m_from.left();
        const int y = m_edges & Qt::TopEdge ? m_from.bottom() + 1 - h : m_from.top();
        window()->setGeometry(x, y, w, h);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_from = {}; }

private:
    Qt::Edges m_edges;
    QRect m_from;
    QPoint m_pressAt;
};

} // namespace

EditorWindow::EditorWindow(QWidget* content) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_content(content)
{
    // The window now owns the content. Buttons and grips are created after it and so start out
    // above it.
    m_content->setParent(this);
    m_buttons = new EditorWindowButtons(this);
    connect(m_buttons, &EditorWindowButtons::triggered, this, [this](EditorWindowButtons::Button button) {
        switch (button) {
        case EditorWindowButtons::Button::close:
            close();
            break;
        case EditorWindowButtons::Button::minimize:
            showMinimized();
            break;
        case EditorWindowButtons::Button::maximize:
            toggleMaximized();
            break;
        }
    });
    for (const Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                                  Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                                  Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips.append(new ResizeGrip(edges, this));
    // Needs m_buttons to exist already, since it ends by aligning them.
    layoutGrips();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        // Set before the callback runs, so a further close event, even one caused by the callback,
        // cannot run it again.
        m_closing = true;
        if (onWillClose)
            onWillClose();
    }
    event->accept();
}

void EditorWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the window is nobody's: it must not close or cancel anything.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
    layoutGrips();
}

void EditorWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Grip visibility depends on the window state, so it is refreshed here and not only on a
    // resize.
    if (event->type() == QEvent::WindowStateChange)
        layoutGrips();
    // The buttons paint fainter in an inactive window.
    if (event->type() == QEvent::ActivationChange)
        m_buttons->update();
}

void EditorWindow::layoutGrips()
{
    const int t = gripThickness;
    const int w = width();
    const int h = height();
    // A maximised window has no edges to drag.
    const bool shown = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    for (QWidget* widget : m_grips) {
        auto* grip = static_cast<ResizeGrip*>(widget);
        const Qt::Edges e = grip->edges();
        // Sides stop short of the corners, so the grips do not overlap. In a 1000 by 700 window
        // with thickness 5, the top grip is at (5, 0) sized 990 by 5 and the top-right corner at
        // (995, 0) sized 5 by 5.
        const int x = e & Qt::LeftEdge ? 0 : e & Qt::RightEdge ? w - t : t;
        const int y = e & Qt::TopEdge ? 0 : e & Qt::BottomEdge ? h - t : t;
        const int gw = e & (Qt::LeftEdge | Qt::RightEdge) ? t : w - 2 * t;
        const int gh = e & (Qt::TopEdge | Qt::BottomEdge) ? t : h - 2 * t;
        grip->setGeometry(x, y, gw, gh);
        grip->setVisible(shown);
        grip->raise();
    }
    m_buttons->align();
}
