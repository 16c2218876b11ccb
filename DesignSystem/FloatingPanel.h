#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

#include <optional>

class QEasingCurve;
class QVariantAnimation;

namespace Platform {
class WindowRoles;
}

// A window that floats over the desktop: frameless, above normal windows on every desktop, out
// of the taskbar and pager, shown without activating anything and never focused (unless it is
// a panel that takes the focus when given it). What every such surface shares lives here:
//   - its flags and attributes, set before its native window exists, and its roles, which the
//     roles service holds on it from before its first map and at every map;
//   - the part of it that takes the pointer (its input shape), the rest letting clicks through;
//   - its fill: with a compositor clear, without one opaque (`opaqueFill`) and cut to its drawn
//     shape, switching when a compositor comes or goes (its native window is made with an alpha
//     channel, so no new one is needed);
//   - its alpha: the window's opacity under a compositor; without one, below one half unmaps it.
// Each surface keeps only what is its own (content, motion, shapes). Main thread only.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        notice,    // never takes the focus
        focusable, // takes the focus when given it
        overlay,   // over everything, past the window manager; never focused
        tooltip,   // past the window manager; never focused and never takes the pointer
    };

    FloatingPanel(Platform::WindowRoles& roles, Kind kind);
    ~FloatingPanel() override;

    Kind kind() const { return m_kind; }
    bool hasCompositor() const { return m_compositor; }

    // Shown without activating anything, in front of the other windows (as the alpha allows).
    void orderFront();
    void orderOut();
    bool isOrderedFront() const { return m_ordered; }

    void setAlpha(double alpha);
    double alpha() const { return m_alpha; }
    // At once without a compositor, where nothing is translucent.
    void animateAlpha(double to, int milliseconds, const QEasingCurve& curve);

    // The part that takes the pointer, in the window's coordinates; none: all of it.
    void setInputShape(const std::optional<QRegion>& shape);
    const std::optional<QRegion>& inputShape() const { return m_inputShape; }
    // Clicks pass through all of it meanwhile.
    void setIgnoresMouseEvents(bool ignore);
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    // What the surface draws; without a compositor the window is cut to it (none: the whole
    // window; empty: nothing shows).
    void setDrawnShape(const std::optional<QRegion>& shape);
    const std::optional<QRegion>& drawnShape() const { return m_drawnShape; }
    // What fills the window without a compositor, under what the surface draws.
    void setOpaqueFill(const QColor& fill);

signals:
    // A compositor came or went; the panel has switched its fill already.
    void compositorChanged(bool present);

protected:
    // Without a compositor, the opaque fill; a surface that paints calls it first.
    void paintEvent(QPaintEvent* event) override;

private:
    void setCompositor(bool present);
    void applyFill();
    void applyMask();
    void applyInput();
    void applyVisibility();

    Platform::WindowRoles& m_roles;
    Kind m_kind;
    bool m_compositor;
    QColor m_fill{0x1C, 0x1C, 0x22};
    QVariantAnimation* m_alphaAnimation;
    std::optional<QRegion> m_inputShape;
    std::optional<QRegion> m_drawnShape;
    bool m_ordered = false;
    bool m_ignoresMouse = false;
    double m_alpha = 1;
};
