#pragma once

#include "Models/HotkeyAction.h"

#include <QString>

#include <optional>

namespace Platform {
class DefaultsStore;
}

// The first run's texts that name a chord. Each names the chord in use, read from the store
// when asked; a cleared chord (or one no key can be) reads as no shortcut, never as the default.
class OnboardingChordTexts {
public:
    OnboardingChordTexts() = delete;

    // The chord as the desktop writes it ("Ctrl+Shift+4"); nothing when the action has none.
    static std::optional<QString> label(HotkeyAction action, const Platform::DefaultsStore& store);
    // label(), or "None".
    static QString labelOrNone(HotkeyAction action, const Platform::DefaultsStore& store);

    // The placement step's footer button: "Test Again (Ctrl+Shift+4)", or "Test Again".
    static QString testAgainTitle(const Platform::DefaultsStore& store);
    // The try-it step's invitation, as rich text with the area chord in bold.
    static QString tryItBody(const Platform::DefaultsStore& store);
    // The duration step's help text, naming the chord that reopens the last closed preview.
    static QString autoCloseExplanation(const Platform::DefaultsStore& store);

    static inline const QString none = QStringLiteral("None");
};
