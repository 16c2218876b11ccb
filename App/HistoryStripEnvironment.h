#pragma once

#include "History/Strip/HistoryCardActions.h"
#include "History/Strip/HistoryWindowController.h"

#include <functional>

class EditorWindowManagerInterface;
class QuickAccessInterface;
class SpacePeekPresenter;

// The history strip over the product's own parts: the shared history store, the preview
// cards and editors, the toasts, the platform's displays, pointer and desktops.
class HistoryStripEnvironment {
public:
    HistoryStripEnvironment() = delete;

    using Pin = std::function<void(const QImage&, double pixelScale, std::optional<DisplayId>)>;

    static HistoryCardActions::Environment actions(QuickAccessInterface& quickAccess, EditorWindowManagerInterface& editors,
                                                   Pin pin);
    // `actions` and `peek` outlive the strip.
    static HistoryWindowController::Environment system(HistoryCardActions::Environment& actions, SpacePeekPresenter& peek);
};
