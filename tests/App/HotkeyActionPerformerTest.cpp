/*
 * Checks that HotkeyActionPerformer routes each hotkey action to the right target, by swapping the
 * real targets for ones that write down their calls. The targets are set statically and so outlive
 * a test, which is why each test installs its own and puts the defaults back.
 */
#include "App/Services/HotkeyActionPerformer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class HotkeyActionPerformerTest : public testing::Test {
protected:
    void SetUp() override
    {
        HotkeyActionPerformer::setTargets({
            .capture = [this](CaptureMode mode) { calls.push_back(QStringLiteral("capture ") + rawValue(mode)); },
            .reopenClosedCapture = [this] { calls.push_back(QStringLiteral("reopen")); },
            .toggleHistoryStrip = [this] { calls.push_back(QStringLiteral("history")); },
        });
    }
    // The recording targets capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { HotkeyActionPerformer::setTargets(HotkeyActionPerformer::defaultTargets()); }

    QStringList calls;
};

TEST_F(HotkeyActionPerformerTest, EachActionReachesItsTarget)
{
    const std::pair<HotkeyAction, const char*> cases[] = {
        {HotkeyAction::area, "capture area"},
        {HotkeyAction::fullScreen, "capture fullScreen"},
        {HotkeyAction::window, "capture window"},
        {HotkeyAction::lastArea, "capture lastArea"},
        {HotkeyAction::extractText, "capture ocrRegion"},
        {HotkeyAction::selfTimer, "capture timed"},
        {HotkeyAction::history, "history"},
        {HotkeyAction::reopenClosedCapture, "reopen"},
    };
    for (const auto& [action, expected] : cases) {
        // Emptied for each case, so the comparison also fails on a second or stray call.
        calls.clear();
        HotkeyActionPerformer::perform(action);
        EXPECT_EQ(calls, QStringList{QLatin1String(expected)}) << rawValue(action).toStdString();
    }
}

TEST_F(HotkeyActionPerformerTest, WithoutCoordinatorOrHistoryStripNothingHappens)
{
    // Replaces the recorders from SetUp, so this runs each action through the default targets.
    HotkeyActionPerformer::setTargets(HotkeyActionPerformer::defaultTargets());
    for (const HotkeyAction action : allCases<HotkeyAction>())
        HotkeyActionPerformer::perform(action);
    EXPECT_TRUE(calls.empty());
}

} // namespace
