#pragma once

#include "Platform/Workspace.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The applications a card's "Open With" offers for one file type: the desktop's default first,
// then every other application once, by name. Morvex itself is never offered.
struct OpenWithChoices {
    using Application = Platform::Workspace::Application;

    std::optional<Application> defaultApplication;
    std::vector<Application> others;

    // `applications` as the desktop lists them; an application is one desktop entry (`id`).
    static OpenWithChoices make(const QList<Application>& applications, const QString& ownApplicationId);

    bool isEmpty() const { return !defaultApplication && others.empty(); }
};
