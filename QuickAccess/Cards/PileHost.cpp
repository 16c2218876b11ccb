#include "QuickAccess/Cards/PileHost.h"

#include <QCoreApplication>

void PileHost::PanelRetirer::operator()(PilePanel* panel) const
{
    // Ordered out now, freed once the event that led here (a click on the panel) is over.
    panel->orderOut();
    if (QCoreApplication::closingDown())
        delete panel; // NOLINT(cppcoreguidelines-owning-memory): no event loop is left to do it
    else
        panel->deleteLater();
}

PileHost::PileHost(std::unique_ptr<PilePanel> panel, std::unique_ptr<QuickAccessPile> pile)
    : m_panel(panel.release()), m_pile(std::move(pile))
{
}

void PileHost::retireNow()
{
    if (PilePanel* panel = m_panel.release()) {
        panel->orderOut();
        delete panel; // NOLINT(cppcoreguidelines-owning-memory): released from its owner just above
    }
}

PileHost::~PileHost()
{
    for (const auto& work : std::as_const(timers))
        work->cancel();
}
