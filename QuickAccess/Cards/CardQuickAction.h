#pragma once

#include <array>
#include <vector>

// What a card's quick-actions menu offers, in menu order.
enum class CardQuickAction {
    edit,
    pin,
    rotateLeft,
    rotateRight,
    quickLook,
    showInFinder,
    openWith,
    openInMail,
    temporarilyHide,
    close,
};

// The menu's groups, in order; a separator stands between two groups.
inline const std::array<std::vector<CardQuickAction>, 4>& cardQuickActionGroups()
{
    using A = CardQuickAction;
    static const std::array<std::vector<CardQuickAction>, 4> groups{{
        {A::edit, A::pin, A::rotateLeft, A::rotateRight},
        {A::quickLook},
        {A::showInFinder, A::openWith, A::openInMail},
        {A::temporarilyHide, A::close},
    }};
    return groups;
}
