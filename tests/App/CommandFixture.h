/*
 * Test base that swaps the shared command targets, and those of the hot-key performer, for lambdas
 * that append to `calls`. Captures go from `CommandTargets::perform` through the performer into
 * `calls`, while home and quit write there directly. Both sets of targets outlive a test and the
 * lambdas hold `this`, so `TearDown` has to take them out before the fixture is destroyed. A
 * subclass with its own `SetUp` or `TearDown` must call these as well.
 */
#pragma once

#include "App/CommandEntry.h"
#include "App/CommandTargets.h"
#include "App/Services/HotkeyActionPerformer.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QAction>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

// Menu commands over recording targets: every capture, reopen and history toggle reaches the
// real hot-key performer, whose targets write what they were asked into `calls`.
class CommandFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Preferences::registerDefaults(defaults());
        HotkeyActionPerformer::setTargets({
            .capture = [this](CaptureMode mode) { calls << QStringLiteral("capture ") + rawValue(mode); },
            .reopenClosedCapture = [this] { calls << QStringLiteral("reopen"); },
            .toggleHistoryStrip = [this] { calls << QStringLiteral("history"); },
        });
        CommandTargets& targets = CommandTargets::shared();
        targets.perform = &HotkeyActionPerformer::perform;
        // Reads `access` at each call, so a test can switch it midway.
        targets.canCapture = [this] { return access; };
        targets.showHome = [this] { calls << QStringLiteral("home"); };
        targets.quit = [this] { calls << QStringLiteral("quit"); };
        targets.checkForUpdates = {};
    }

    void TearDown() override
    {
        CommandTargets::shared() = saved;
        // The performer goes back to its defaults, not to whatever was set before the test.
        HotkeyActionPerformer::setTargets(HotkeyActionPerformer::defaultTargets());
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // Titles in order, separators as "-".
    static QStringList titles(const QList<CommandEntry>& entries)
    {
        QStringList out;
        for (const CommandEntry& e : entries)
            out << (e.isSeparator() ? QStringLiteral("-") : e.title);
        return out;
    }
    static QStringList titles(const QList<QAction*>& actions)
    {
        QStringList out;
        for (const QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    // Copied while the fixture is constructed, which is before `SetUp` runs, so it holds the
    // targets as they were.
    const CommandTargets saved = CommandTargets::shared();
    bool access = true;
    QStringList calls;
};
