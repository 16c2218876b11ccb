#pragma once

#include "Platform/WindowRoles.h"

#include <QHash>
#include <QPointer>

#include <vector>

namespace Platform::Fake {

// Remembers what was asked of each window; the compositor is present unless a test says not.
class FakeWindowRoles : public WindowRoles {
public:
    void makeFloatingNotice(QWindow& window) override;
    void makeFloatingPanel(QWindow& window) override { m_panels.insert(&window, true); }
    void setInputRegion(QWindow& window, const std::optional<QRegion>& region) override;
    void setKeptAbove(QWindow& window, bool above) override { m_above.insert(&window, above); }
    void keepOutOfTaskbar(QWindow& window) override { m_outOfTaskbar.insert(&window, true); }
    bool compositorPresent() const override { return m_compositor; }
    void watchCompositor(QObject& context, std::function<void(bool present)> changed) override;

    // Tells the watchers when it changes.
    void setCompositorPresent(bool present);
    bool isFloatingNotice(const QWindow* window) const { return m_notices.contains(window); }
    bool isFloatingPanel(const QWindow* window) const { return m_panels.contains(window); }
    // The last region set; none when never set or reset to the whole window.
    std::optional<QRegion> inputRegion(const QWindow* window) const;

    // Whether the window was last asked to stay above; false when never asked.
    bool isKeptAbove(const QWindow* window) const { return m_above.value(window, false); }
    bool isKeptOutOfTaskbar(const QWindow* window) const { return m_outOfTaskbar.contains(window); }
    // Whether it was ever asked either way.
    bool wasAskedAbove(const QWindow* window) const { return m_above.contains(window); }

private:
    bool m_compositor = true;
    QHash<const QWindow*, bool> m_notices;
    QHash<const QWindow*, bool> m_panels;
    QHash<const QWindow*, std::optional<QRegion>> m_regions;
    QHash<const QWindow*, bool> m_above;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_watchers;
    QHash<const QWindow*, bool> m_outOfTaskbar;
};

} // namespace Platform::Fake
