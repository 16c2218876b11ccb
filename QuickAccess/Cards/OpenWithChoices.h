#pragma once

#include "Platform/WorkspaceApplication.h"

#include <QString>

#include <optional>
#include <vector>

// The applications a card's "Open With" offers for one file type: the desktop's default first,
// then every other application once, by name. Morvex itself is never offered.
struct OpenWithChoices {
    std::optional<Platform::WorkspaceApplication> defaultApplication;
    std::vector<Platform::WorkspaceApplication> others;

    // `all` in the desktop's order; an application is one desktop-entry file (`path`).
    static OpenWithChoices make(const std::optional<Platform::WorkspaceApplication>& defaultApp,
                                const std::vector<Platform::WorkspaceApplication>& all, const QString& ownApplicationId);

    bool isEmpty() const { return !defaultApplication && others.empty(); }
};
