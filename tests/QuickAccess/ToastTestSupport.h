/*
 * Supplies the controller tests with an environment whose clock, screens, pointer, motion setting
 * and window roles are in the test's hands, and which records sounds and revealed files instead of
 * performing them. The controller works through callbacks into the rig, so a test changes a field
 * and the next call sees it.
 */
#pragma once

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeGlobalPointer.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastEnvironment.h"
#include "Settings/Preferences.h"
#include "common/ManualScheduler.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <vector>

// The environment of a toast test: one 1440 × 900 screen with a 24-point top bar and a dock at
// the bottom, a pointer far from the toast, a counted sound.
struct ToastTestRig {
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::vector<ToastScreen> screens{{1, QRectF(0, 0, 1440, 900), QRectF(0, 24, 1440, 806)}};
    std::shared_ptr<Platform::Fake::FakeGlobalPointer> pointer = std::make_shared<Platform::Fake::FakeGlobalPointer>();
    bool reduceMotion = false;
    int sounds = 0;
    std::vector<QString> revealed;
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();

    ToastTestRig()
    {
        // The defaults are registered before any toast is presented, because the sound depends on
        // a stored preference.
        Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>());
        pointer->moveTo(QPointF(100, 500));
    }
    // Panels may still be waiting for deletion when a test ends; delivering those events here
    // keeps them out of the next test's widget count.
    ~ToastTestRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The callbacks capture this, so the rig has to outlive the controller and must not be moved
    // or copied once this has been called. They read the fields on each call, which is what lets a
    // test add or remove a screen halfway through.
    ToastEnvironment environment()
    {
        ToastEnvironment env;
        env.scheduler = clock;
        env.screens = [this] { return screens; };
        env.pointer = pointer;
        env.reduceMotion = [this] { return reduceMotion; };
        env.windowRoles = roles;
        env.playToastSound = [this] { ++sounds; };
        env.revealFile = [this](const QString& path) { revealed.push_back(path); };
        return env;
    }
};
