/*
 * Builds the texts that mention a shortcut, with a separate wording for an action that has none.
 * The sentences go through label(), which looks the chord up in the store on each call, so a text
 * already on display has to be asked for again after a change.
 */
#include "Onboarding/OnboardingChordTexts.h"

#include "Settings/HotkeyChords.h"

std::optional<QString> OnboardingChordTexts::label(HotkeyAction action, const Platform::DefaultsStore& store)
{
    // No usable combo gives an empty optional, which the callers below turn into their wording
    // without a chord.
    if (const auto combo = hotkeyCombo(action, store))
        return combo->displayLabel();
    return std::nullopt;
}

QString OnboardingChordTexts::labelOrNone(HotkeyAction action, const Platform::DefaultsStore& store)
{
    return label(action, store).value_or(none);
}

QString OnboardingChordTexts::testAgainTitle(const Platform::DefaultsStore& store)
{
    const auto chord = label(HotkeyAction::area, store);
    return chord ? QStringLiteral("Test Again (%1)").arg(*chord) : QStringLiteral("Test Again");
}

QString OnboardingChordTexts::tryItBody(const Platform::DefaultsStore& store)
{
    const QString landing = QStringLiteral(" Morvex moves on automatically once it lands.");
    // The chord is escaped because this text is rich text: a key such as "<" or "&" would
    // otherwise be read as markup. The other texts here insert it as it is.
    if (const auto chord = label(HotkeyAction::area, store))
        return QStringLiteral("Press <b>%1</b> now to take your first screenshot, or tap the button below.").arg(chord->toHtmlEscaped())
            + landing;
    return QStringLiteral("Tap the button below to take your first screenshot.") + landing;
}

QString OnboardingChordTexts::autoCloseExplanation(const Platform::DefaultsStore& store)
{
    const QString start = QStringLiteral("A preview closes on its own once this runs out. Hovering one holds its countdown, and ");
    const auto chord = label(HotkeyAction::reopenClosedCapture, store);
    // Without a chord the sentence names the tray menu's item instead, so it still tells a way to
    // reopen the preview.
    return start + (chord ? *chord : QStringLiteral("Reopen Closed Capture in the tray menu"))
        + QStringLiteral(" brings back the last one that closed.");
}
