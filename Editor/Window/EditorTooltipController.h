#pragma once

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class ToastScheduler;

// The one timing of the editor's own tooltips, shared by every control of every editor window.
// The first tooltip shows after the pointer has rested over the bars for a moment; from then
// on the bars are warm and each control shows its tooltip at once, until the pointer has been
// away from the top bar for a while. Main thread only; the delays run on the given scheduler.
class EditorTooltipController : public QObject {
    Q_OBJECT
public:
    explicit EditorTooltipController(std::shared_ptr<ToastScheduler> scheduler, QObject* parent = nullptr);
    ~EditorTooltipController() override;

    // The process's controller, on the event loop's timers; made on first use.
    static EditorTooltipController& shared();

    static constexpr double dwellSeconds = 0.3;
    static constexpr double hoverGapSeconds = 0.08;
    static constexpr double cooldownSeconds = 0.6;

    const std::optional<QUuid>& shownId() const { return m_shownId; }
    const std::optional<QUuid>& hoveredId() const { return m_hoveredId; }
    bool overBar() const { return m_overBar; }
    bool isWarm() const { return m_warm; }
    ToastScheduler& scheduler() const { return *m_scheduler; }

    // The pointer came onto, or went off, a control with a tooltip.
    void enter(const QUuid& id);
    void leave(const QUuid& id);
    // The pointer entered (true) or left the editor's top bar.
    void barHoverChanged(bool inside);
    // Ends every tooltip at once and makes the bars cold.
    void dismiss();

signals:
    void shownIdChanged();

private:
    void setShown(const std::optional<QUuid>& id);
    void startDwellIfNeeded();
    void leaveBar();

    std::shared_ptr<ToastScheduler> m_scheduler;
    std::optional<QUuid> m_shownId;
    std::optional<QUuid> m_hoveredId;
    bool m_overBar = false;
    bool m_warm = false;
    struct Pending;
    std::unique_ptr<Pending> m_pending;
};
