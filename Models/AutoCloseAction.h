#pragma once

#include "Models/RawValue.h"

// What the end of a preview card's countdown does.
enum class AutoCloseAction { saveAndClose, justClose };

template <>
struct RawValues<AutoCloseAction> {
    static constexpr std::array cases{
        std::pair{AutoCloseAction::saveAndClose, "saveAndClose"},
        std::pair{AutoCloseAction::justClose, "justClose"},
    };
};
