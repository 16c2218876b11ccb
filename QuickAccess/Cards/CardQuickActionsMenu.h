#pragma once

#include <QMenu>

#include <functional>

// A card's quick-actions menu: it reports when it opens and when it has closed, chosen item or
// not. Each item's own enabled state is what shows. Deleted once closed.
class CardQuickActionsMenu : public QMenu {
    Q_OBJECT
public:
    CardQuickActionsMenu(std::function<void()> onOpen, std::function<void()> onClose, QWidget* parent);

    std::function<void()> onOpen;
    std::function<void()> onDidClose;
};
