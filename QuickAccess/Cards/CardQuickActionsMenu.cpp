#include "QuickAccess/Cards/CardQuickActionsMenu.h"

CardQuickActionsMenu::CardQuickActionsMenu(std::function<void()> open, std::function<void()> close, QWidget* parent)
    : QMenu(parent), onOpen(std::move(open)), onDidClose(std::move(close))
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (onOpen)
            onOpen();
    });
    // Qt hides the menu before it runs the chosen item, so the item sees the menu closed.
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (onDidClose)
            onDidClose();
    });
}
