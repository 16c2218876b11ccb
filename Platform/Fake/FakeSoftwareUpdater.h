/*
 * Models the updater with plain public fields: a test sets the answers, the setters write the same
 * fields, and the action calls only add to counters. No call starts a check or touches `checking`
 * or `lastCheck`, so a test has to move that state along by hand.
 */
#pragma once

#include "Platform/SoftwareUpdater.h"

namespace Platform::Fake {

// Counts what it was asked; tests emit the reports themselves.
class FakeSoftwareUpdater : public SoftwareUpdater {
    Q_OBJECT
public:
    void start() override { ++starts; }
    bool automaticallyChecksForUpdates() const override { return checksAutomatically; }
    void setAutomaticallyChecksForUpdates(bool on) override { checksAutomatically = on; }
    bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
    void setAutomaticallyDownloadsUpdates(bool on) override { downloadsAutomatically = on; }
    bool canCheckForUpdates() const override { return canCheck; }
    // Empty while `canCheck` is true, so the reason can stay filled in and shows only once a test
    // clears that flag.
    QString whyCannotCheck() const override { return canCheck ? QString() : cannotCheckReason; }
    bool isChecking() const override { return checking; }
    bool hasFeed() const override { return feed; }
    void checkForUpdateInformation() override { ++probes; }
    void checkForUpdates() override { ++interactiveChecks; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return lastCheck; }

    using SoftwareUpdater::delegate;

    bool checksAutomatically = true;
    bool downloadsAutomatically = false;
    bool canCheck = true;
    bool checking = false;
    bool feed = true;
    QString cannotCheckReason = QStringLiteral("no update feed is set up for this build");
    std::optional<QDateTime> lastCheck;
    // Separate counters let a test tell which kind of check was asked for.
    int starts = 0;
    int probes = 0;
    int interactiveChecks = 0;
};

} // namespace Platform::Fake
