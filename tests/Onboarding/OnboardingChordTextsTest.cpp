// Every first-run text that names a chord names the one in use: set, cleared, or a stored value
// no chord can be.

#include "OnboardingFakes.h"

#include "Models/HotkeyAction.h"
#include "Onboarding/AutoCloseStepPage.h"
#include "Onboarding/OnboardingChordTexts.h"
#include "Onboarding/OnboardingFooter.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/TryItStepPage.h"
#include "DesignSystem/HelpMark.h"
#include "Settings/PreferenceKeys.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr std::uint32_t kCommandShift = KeyCombo::command | KeyCombo::shift;
// In the labels below, command reads as Ctrl, option as Alt, shift as Shift and control as Super.
constexpr std::uint32_t kControlOption = KeyCombo::control | KeyCombo::option;

struct Stored {
    const char* name;
    // An invalid QVariant stands for no stored value at all, which is different from a stored 0:
    // the first gives the registered chord, the second means the user has none.
    QVariant value;
    std::optional<QString> label; // what it reads as
};

// The stored forms of one chord slot, with the label each must read as.
std::vector<Stored> storedForms(std::int64_t registered, const QString& registeredLabel)
{
    // The value with bit 50 set still carries the registered chord in its low bits. Cutting it
    // down to 32 bits would bring that chord back, so it must be refused whole, as must a negative
    // number or a text.
    return {
        {"registered default", QVariant(), registeredLabel},
        {"moved to Ctrl+Alt+9", qint64(KeyCombo{25, KeyCombo::command | KeyCombo::option}.stored()), QStringLiteral("Ctrl+Alt+9")},
        {"a function key alone", qint64(KeyCombo{96, 0}.stored()), QStringLiteral("F5")},
        {"cleared", qint64(0), std::nullopt},
        {"negative", qint64(-1), std::nullopt},
        {"modifiers wider than 32 bits", qint64((std::int64_t(1) << 50) | registered), std::nullopt},
        {"text", QStringLiteral("ctrl+4"), std::nullopt},
    };
}

class OnboardingChordTextsTest : public OnboardingTest {
protected:
    // Hides the base fixture's store() of the same name, which is why the calls to that one are
    // qualified throughout this class and its tests.
    void store(HotkeyAction action, const QVariant& value)
    {
        // Removing the key lets the registered default show again, and also clears whatever the
        // previous case left behind.
        if (value.isValid())
            OnboardingTest::store().set(hotkeyDefaultsKey(action), value);
        else
            OnboardingTest::store().remove(hotkeyDefaultsKey(action));
    }
};

TEST_F(OnboardingChordTextsTest, TheAreaChordOnTheTryItStepAndTheTestAgainButton)
{
    // Key 21 with command and shift is the chord the area action falls back on, so its label is
    // expected when nothing is stored.
    for (const Stored& s : storedForms(KeyCombo{21, kCommandShift}.stored(), QStringLiteral("Ctrl+Shift+4"))) {
        SCOPED_TRACE(s.name);
        store(HotkeyAction::area, s.value);
        EXPECT_EQ(OnboardingChordTexts::label(HotkeyAction::area, OnboardingTest::store()), s.label);

        // Built anew after each change, so the page reads the value just stored.
        TryItStepPage page(OnboardingTest::store());
        EXPECT_EQ(page.keyCapText(), s.label.value_or(QStringLiteral("None")));
        if (s.label) {
            EXPECT_TRUE(page.body().text().startsWith(QStringLiteral("Press <b>%1</b> now").arg(*s.label))) << page.body().text().toStdString();
        } else {
            // Without a chord the sentence must change and not just lose the name: the reader is
            // sent to the button instead.
            EXPECT_FALSE(page.body().text().contains(QStringLiteral("Press"))) << "no chord to press";
            EXPECT_TRUE(page.body().text().contains(QStringLiteral("button below")));
        }
        EXPECT_EQ(OnboardingChordTexts::testAgainTitle(OnboardingTest::store()),
                  s.label ? QStringLiteral("Test Again (%1)").arg(*s.label) : QStringLiteral("Test Again"));
    }
}

TEST_F(OnboardingChordTextsTest, TheFooterReadsTheChordWhenItsStepComes)
{
    // The order matters here: the view is built at step 1 under the old chord, the chord then
    // changes, and the skip brings up the step with the button. A title fixed when the view was
    // built would still name the old chord.
    OnboardingTest::store().set(PreferenceKeys::onboardingStep, 1);
    OnboardingView view(env, {});
    store(HotkeyAction::area, qint64(KeyCombo{25, KeyCombo::command}.stored()));
    view.flow().skip();
    EXPECT_EQ(view.footer().testAgainButton().text(), QStringLiteral("Test Again (Ctrl+9)"));
    // The spoken name leaves the chord out, so it stays the same whichever chord is set.
    EXPECT_EQ(view.footer().testAgainButton().accessibleName(), QStringLiteral("Take another test screenshot"));
}

TEST_F(OnboardingChordTextsTest, TheReferenceRowsNameTheirChordsOrNone)
{
    const std::pair<HotkeyAction, QString> rows[] = {
        {HotkeyAction::window, QStringLiteral("Ctrl+Shift+5")},
        {HotkeyAction::fullScreen, QStringLiteral("Ctrl+Shift+3")},
        {HotkeyAction::extractText, QStringLiteral("Ctrl+Shift+2")},
    };
    // The index pairs each row here with TryItStepPage::referenceRows, so both lists must keep the
    // same order.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto [action, registered] = rows[i];
        // The number comes from the action's own default and the label is written out above, so a
        // changed default fails here until the label follows.
        for (const Stored& s : storedForms(hotkeyDefaultStoredChord(action), registered)) {
            SCOPED_TRACE(testing::Message() << TryItStepPage::referenceRows[i].label << ", " << s.name);
            store(action, s.value);
            TryItStepPage page(OnboardingTest::store());
            // Asserted because the lines below index into the rows.
            ASSERT_EQ(page.rows().size(), 3);
            EXPECT_EQ(page.rows()[qsizetype(i)].first, QString::fromUtf8(TryItStepPage::referenceRows[i].label));
            EXPECT_EQ(page.rows()[qsizetype(i)].second, s.label.value_or(QStringLiteral("None")));
        }
        // Puts this action back on its default before the next row, as the last stored form is a
        // text that names no chord.
        store(action, QVariant());
    }
}

TEST_F(OnboardingChordTextsTest, TheDurationHelpNamesTheReopenChordInUse)
{
    for (const Stored& s : storedForms(KeyCombo{6, kControlOption}.stored(), QStringLiteral("Super+Alt+Z"))) {
        SCOPED_TRACE(s.name);
        store(HotkeyAction::reopenClosedCapture, s.value);
        AutoCloseStepPage page(OnboardingTest::store(), true);
        const QString help = page.explainer().explanation();
        // The opening sentence is the same with and without a chord; what differs is how to bring
        // a preview back, by the chord or by the tray menu.
        EXPECT_TRUE(help.startsWith(QStringLiteral("A preview closes on its own once this runs out.")));
        if (s.label)
            EXPECT_TRUE(help.contains(QStringLiteral(", and %1 brings back the last one that closed.").arg(*s.label))) << help.toStdString();
        else
            EXPECT_TRUE(help.contains(QStringLiteral("Reopen Closed Capture in the tray menu brings back"))) << help.toStdString();
    }
}

} // namespace
