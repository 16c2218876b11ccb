/*
 * Gives first-run tests an environment whose outside effects end as recorded calls and counters.
 * SetUp points the hooks of `env` at the fixture's own fields and fakes, so a test sets `access`
 * or `reduceMotion`, drives a flow or view built from `env`, and then reads what was recorded. The
 * hooks capture the fixture and `env` points at its fakes, so a flow or view must be gone before
 * the fixture is. Preferences go through the shared defaults store, and launch at login through
 * the real LaunchAtLogin code.
 */
#pragma once

#include "Capture/CaptureRequestInterface.h"
#include "Onboarding/OnboardingEnvironment.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "Settings/Preferences.h"
#include "Utilities/LaunchAtLogin.h"

#include <QList>

#include <gtest/gtest.h>

// The capture requests the first run makes.
struct FakeCaptures : CaptureRequestInterface {
    void capture(CaptureMode mode) override { requested.append(mode); }
    QList<CaptureMode> requested;
};

// The preview controller as far as the first run reaches it: the countdown holds, in order.
struct FakeQuickAccess : QuickAccessInterface {
    void setHiddenForCapture(bool) override {}
    void prepareForIncomingCapture(std::optional<DisplayId>) override {}
    void settleAfterAbandonedCapture() override {}
    QSet<QUuid> liveCardIDs() const override { return {}; }
    QUuid present(const Presentation& p) override { return p.result.id; }
    void upgradeCardImage(const QUuid&, const CaptureResult&, const std::optional<QFuture<std::optional<QByteArray>>>&) override {}
    void attachCaptureSave(const QFuture<std::optional<QString>>&, const QUuid&) override {}
    void presentAndEdit(const CaptureResult&, const std::optional<QString>&, bool, std::optional<DisplayId>,
                        const std::optional<CaptureResult>&, const AnnotationList&) override
    {
    }
    void markCopied(const QUuid&) override {}
    // Runs `then` at once, within the call, so code that waits for a card to go carries on without
    // an event loop.
    void remove(const QUuid&, std::function<void()> then) override { then(); }
    void dismissAll() override {}
    void holdCountdowns(CountdownHold reason, bool hold) override
    {
        // Holds for other reasons are dropped, so they can't upset what `held()` reports.
        if (reason == CountdownHold::onboarding)
            holds.append(hold);
    }
    // The last onboarding hold asked for; false when none was.
    bool held() const { return !holds.isEmpty() && holds.back(); }
    QList<bool> holds;
};

// A first-run environment over fakes, with counters of what it was asked to do.
class OnboardingTest : public testing::Test {
protected:
    void SetUp() override
    {
        Preferences::registerDefaults(store());
        env.defaults = &store();
        env.hasScreenAccess = [this] { return access; };
        env.requestScreenAccess = [this] { ++pokes; };
        env.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        env.enableLaunchAtLogin = [] { LaunchAtLogin::enableUnlessChosen(); };
        env.reregisterHotkeys = [this] { ++reregistrations; };
        env.reduceMotion = [this] { return reduceMotion; };
        env.acquireDockIcon = [this] { ++dockClaims; };
        // Claim and release share one counter, so zero means they balance and a negative value
        // means a release too many.
        env.releaseDockIcon = [this] { --dockClaims; };
        env.captures = &captures;
        env.quickAccess = &quickAccess;
        env.showSettings = [this] { ++settingsShown; };
        env.setRelaunching = [this](bool on) { relaunching.append(on); };
        env.terminate = [this] { ++terminations; };
    }

    static Platform::DefaultsStore& store() { return Platform::services().get<Platform::DefaultsStore>(); }

    OnboardingEnvironment env;
    FakeCaptures captures;
    FakeQuickAccess quickAccess;
    bool access = true;
    // On by default, so that steps change without a fade; a test of the animation turns it off
    // before it builds its view.
    bool reduceMotion = true;
    int pokes = 0;
    int reregistrations = 0;
    int dockClaims = 0;
    int settingsShown = 0;
    int terminations = 0;
    QList<bool> relaunching;
    QList<QUrl> opened;
};
