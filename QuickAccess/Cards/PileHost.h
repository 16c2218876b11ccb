#pragma once

#include "Models/CaptureResult.h"
#include "Platform/Rect.h"
#include "QuickAccess/Cards/PilePanel.h"
#include "QuickAccess/Cards/QuickAccessPile.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QHash>
#include <QUuid>

#include <memory>

// One display's pile with its panel, its countdowns and its pointer state. The panel and the
// pile live as long as the host.
class PileHost {
public:
    PileHost(std::unique_ptr<PilePanel> panel, std::unique_ptr<QuickAccessPile> pile);
    ~PileHost();
    PileHost(const PileHost&) = delete;
    PileHost& operator=(const PileHost&) = delete;

    PilePanel& panel() const { return *m_panel; }
    // At quit no event loop is left to run a later deletion: the panel goes at once.
    void retireNow();
    QuickAccessPile& pile() const { return *m_pile; }

    DisplayId displayID = 0; // 0 until a display takes it
    bool hovering = false;
    // The pending countdown of each card.
    QHash<QUuid, std::shared_ptr<ToastScheduler::Work>> timers;
    int entranceGeneration = 0;
    // The close-all pill in the panel's own y-up space; zero until the bar reports it.
    Platform::Rect closeAllPillRect;

private:
    struct PanelRetirer {
        void operator()(PilePanel* panel) const;
    };
    std::unique_ptr<PilePanel, PanelRetirer> m_panel;
    std::unique_ptr<QuickAccessPile> m_pile;
};
