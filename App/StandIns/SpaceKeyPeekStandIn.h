/*
 * Shows an image while Space is down. An armed source makes the object register Space; a press
 * asks that source to show, the source answers through show(), and the release runs dismiss(). The
 * key stays held while there is an armed source or an open window, so the order of clearing these
 * two pointers and calling releaseSpace() matters. The capture side can give up the key, block new
 * registrations and ask whose peek is open.
 */
#pragma once

#include "Platform/GlobalKeys.h"
#include "Platform/Services.h"
#include "QuickAccess/SpacePeekInterface.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/SpacePeekSource.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

// Until the shared Space-bar peek lands: Space is held through the global keys only while a
// source is armed or its peek shows, and the peek is a plain dimmed window over the display
// with the image in the free band of the safe rectangle. Captures suspend it: Space is theirs
// while they run.
class SpaceKeyPeekStandIn : public SpacePeekPresenter, public SpacePeekInterface {
public:
    static constexpr std::uint32_t spaceKeyCode = 49;
    static constexpr Platform::GlobalKeys::Owner owner = Platform::GlobalKeys::owner("MVPK");

    struct Environment {
        // The display's frame in root coordinates.
        std::function<std::optional<QRect>(DisplayId)> displayFrame;
        std::function<void(QWidget&)> registerOwnWindow;
    };

    explicit SpaceKeyPeekStandIn(Environment environment) : m_env(std::move(environment)) {}
    ~SpaceKeyPeekStandIn() override
    {
        // The source is not told here; releaseSpace() then removes the handlers that capture this.
        if (m_window)
            m_window->deleteLater();
        releaseSpace();
    }

    // Only one source is armed at a time: a later one replaces the earlier, whose disarm() then
    // has no effect.
    void arm(SpacePeekSource& source) override
    {
        m_armed = &source;
        holdSpace();
    }
    void disarm(SpacePeekSource& source) override
    {
        if (m_armed != &source)
            return;
        m_armed = nullptr;
        // With a peek open the key is kept, because its release is what closes the window;
        // dismiss() gives the key up afterwards.
        if (!m_window)
            releaseSpace();
    }
    void show(const Content& content, DisplayId display, SpacePeekSource& source, bool) override
    {
        // Closes the previous peek and tells its source first. If the display then has no frame,
        // nothing is shown.
        dismiss();
        const std::optional<QRect> frame = m_env.displayFrame ? m_env.displayFrame(display) : std::nullopt;
        if (!frame)
            return;
        auto* window = new PeekWindow;
        window->setGeometry(*frame);
        window->content = content;
        if (m_env.registerOwnWindow)
            m_env.registerOwnWindow(*window);
        m_window = window;
        m_presenting = &source;
        // Also covers a peek shown without an armed source, which still needs the release event.
        holdSpace();
        window->show();
    }
    void swap(const Content& content) override
    {
        if (!m_window)
            return;
        m_window->content = content;
        m_window->update();
    }
    void dismiss() override
    {
        if (!m_window)
            return;
        // deleteLater() lets the window finish any event it is handling.
        m_window->deleteLater();
        m_window = nullptr;
        // Window and source are cleared before the callback, so a source that calls dismiss() from
        // it returns at once, and one that calls show() starts from a clean state.
        SpacePeekSource* source = std::exchange(m_presenting, nullptr);
        if (!m_armed)
            releaseSpace();
        if (source)
            source->spacePeekDismissed();
    }
    bool isShowing() const override { return m_window != nullptr; }

    // The capture road's side.
    void setSuspended(bool suspended) override { m_suspended = suspended; }
    bool isArmed() const override { return m_armed != nullptr; }
    bool hasSpaceKey() const override { return m_holding; }
    void unregisterSpaceKey() override { releaseSpace(); }
    // While suspended this cannot take the key; it returns true only if Space was already held.
    bool registerSpaceKey() override
    {
        holdSpace();
        return m_holding;
    }
    const SpacePeekSource* presentingSource() const override { return m_presenting; }
    bool isPeekWindow(const QWindow* window) const override
    {
        // windowHandle() is null until the native window exists; the check of `window` keeps two
        // nulls from matching.
        return window && m_window && m_window->windowHandle() == window;
    }

private:
    class PeekWindow : public QWidget {
    public:
        // Bypassing the window manager keeps the geometry exactly as set, and the focus flags
        // leave the keyboard with the program in use.
        PeekWindow()
            : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                                   | Qt::WindowDoesNotAcceptFocus)
        {
            setAttribute(Qt::WA_ShowWithoutActivating);
        }
        Content content;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(12, 12, 14));
            // The band of the safe rectangle above what it must keep clear of.
            QRectF band = content.safeRect;
            // The band is cut only if the area to avoid starts below its top; otherwise no height
            // would be left. A safe rectangle of 1000 x 800 at the origin with an area to avoid
            // from y = 600 gives 1000 x 600, and 952 x 552 after the margins.
            if (content.avoidRect.intersects(band) && content.avoidRect.top() > band.top())
                band.setBottom(content.avoidRect.top());
            band.adjust(24, 24, -24, -24);
            QSizeF size = content.naturalSize;
            // Scales down only: in that band of 952 x 552, an image of 1904 x 552 becomes 952 x
            // 276, while a smaller one keeps its size.
            if (size.width() > band.width() || size.height() > band.height())
                size.scale(band.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(band.center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, content.image);
            painter.setPen(QColor(255, 255, 255, 150));
            painter.drawText(QRectF(band.left(), target.bottom() + 6, band.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("release to close"));
        }
    };

    void holdSpace()
    {
        // Suspension stops a new registration but does not release a key already held; that takes
        // unregisterSpaceKey().
        if (m_holding || m_suspended)
            return;
        const auto keys = Platform::services().find<Platform::GlobalKeys>();
        if (!keys)
            return;
        // Handlers go in before the key is registered, so the first press finds them. A press
        // while a peek is open is ignored.
        keys->setHandlers(owner, {.pressed =
                                      [this](std::uint32_t) {
                                          if (!m_window && m_armed)
                                              m_armed->spacePeekShow();
                                      },
                                  .released = [this](std::uint32_t) { dismiss(); }});
        // The key code doubles as the id. If registration is refused, m_holding stays false and
        // the next call tries again.
        m_holding = keys->registerKey(spaceKeyCode, 0, owner, spaceKeyCode) == Platform::GlobalKeys::Status::ok;
    }
    void releaseSpace()
    {
        if (!m_holding)
            return;
        m_holding = false;
        if (const auto keys = Platform::services().find<Platform::GlobalKeys>()) {
            keys->unregisterKey(owner, spaceKeyCode);
            keys->setHandlers(owner, {});
        }
    }

    Environment m_env;
    // Not owned. A source must disarm itself and have its peek dismissed before it is destroyed,
    // since key events call through these pointers.
    SpacePeekSource* m_armed = nullptr;
    SpacePeekSource* m_presenting = nullptr;
    QPointer<PeekWindow> m_window;
    bool m_holding = false;
    bool m_suspended = false;
};
