#pragma once

#include "Capture/Selection/PickableWindow.h"
#include "Capture/Selection/SelectionOverlayInterface.h"
#include "Capture/Selection/SelectionResult.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

// The content of one overlay panel, covering exactly one display during a selection: the
// marquee of the area being dragged with eight handles, the outline of the window under the
// pointer in window mode, a one-line hint pill and, optionally, a still of the display. It
// turns the pointer into reports to the session controller and never takes keys.
//
// Its own geometry is y up, like the global space: points from the display's bottom left.
class SelectionOverlayView : public QWidget {
public:
    using Mode = SelectionMode;

    // Where the view's display sits.
    struct Geometry {
        Platform::Point screenOrigin; // the display's frame origin, global points
        double backingScale = 1;
        double primaryHeight = 0; // flips window-list frames (top-left global) into the view
    };

    // One drawn element: where it is, in view points, and whether it shows.
    struct Layer {
        Platform::Rect frame;
        bool visible = false;
    };
    struct Layers {
        bool snapshotVisible = false;
        Layer marqueeOuter;
        Layer marquee;
        std::array<Layer, 8> handles;
        Layer hintBack;
        std::optional<QString> hintText; // built once per session and mode
        Platform::Rect hintTextFrame;    // within hintBack
    };

    SelectionOverlayView(Platform::Size size, Mode mode, const Geometry& geometry, bool showsHint,
                         QWidget* parent = nullptr);

    // Resets the view for a new session or a mode switch.
    void prepareForSession(Mode mode, const Geometry& geometry, bool showsHint);
    // Shows a still of the display under everything else; a null image hides the still.
    void setFrozenImage(const QImage& image);
    // Window mode only: the window under the pointer, and whether the pointer is on this display.
    void updateHoveredWindow(const std::optional<PickableWindow>& window, bool pointerOnThisScreen);
    // Lays out the marquee, handles and hint from the current state.
    void render();
    // The hint is rebuilt at its next showing.
    void clearHintText();
    void clearCallbacks();

    // To the session controller. Each is skipped while unset.
    std::function<void(const SelectionResult&)> onComplete;            // once, at the release that ends it
    std::function<void(const std::optional<Platform::Rect>&)> onSelectionChanged; // none at a press, then each drag
    std::function<void()> onCursorStomp;                                 // every press
    std::function<void()> onPointerMoved;                                // window mode: entry, moves, drags

    // Session state the controller writes too. Global points.
    std::optional<Platform::Point> dragStartGlobal; // the anchor of an area drag
    std::optional<Platform::Point> lastDragGlobal;
    bool movingSelection = false;                    // Space held during a drag: the area follows
    std::optional<Platform::Rect> globalSelectionRect;
    bool hadVisibleSelection = false;                // the selection comes within 12 points of this display
    bool pointerInside = false;

    Mode mode() const { return m_mode; }
    bool showsHint() const { return m_showsHint; }
    double displayScale() const { return m_displayScale; }
    double primaryHeight() const { return m_primaryHeight; }
    Platform::Point screenOriginGlobal() const { return m_origin; }
    bool pressedInWindowMode() const { return m_pressedInWindowMode; }
    const std::optional<PickableWindow>& hoveredWindow() const { return m_hoveredWindow; }
    const std::optional<Platform::Rect>& hoveredRectInView() const { return m_hoveredRectInView; }
    const Layers& layers() const { return m_layers; }

    // The view's bounds, y up from its bottom left.
    Platform::Rect bounds() const;

    static QFont hintFont();
    static QString hintText(Mode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Platform::Point globalPoint(const QMouseEvent* event) const;
    Platform::Point globalPoint(QPointF widgetPosition) const;
    QRectF toWidget(const Platform::Rect& viewRect) const;
    void updatePointerInside();
    void applyModeCursor();
    void setHandles(const Platform::Rect& rect);
    void setHint(bool visible);
    void hideMarquee();

    Mode m_mode = Mode::area;
    bool m_showsHint = false;
    double m_displayScale = 1;
    double m_primaryHeight = 0;
    Platform::Point m_origin;
    bool m_pressedInWindowMode = false;
    std::optional<PickableWindow> m_hoveredWindow;
    std::optional<Platform::Rect> m_hoveredRectInView;
    QImage m_snapshot;
    Layers m_layers;
    std::optional<Mode> m_cursorMode;
    double m_cursorRatio = 0;
};
