/*
 * Stands in for the preview controller and shows nothing: simple requests become words in one
 * ordered log, while requests with data keep their arguments in lists of their own. A test sets
 * the live cards by hand, runs the code under test, then compares the log and lists.
 */
#pragma once

#include "QuickAccess/QuickAccessInterface.h"

#include <QStringList>

#include <vector>

// A preview controller that records what it was asked.
struct FakeQuickAccess : QuickAccessInterface {
    QStringList calls;
    QSet<QUuid> live;
    std::vector<Presentation> presented;
    std::vector<std::pair<QUuid, CaptureResult>> upgrades;
    std::vector<QFuture<std::optional<QString>>> attachedSaves;
    void setHiddenForCapture(bool hidden) override { calls << (hidden ? "hide" : "show"); }
    void prepareForIncomingCapture(std::optional<DisplayId>) override { calls << "prepare"; }
    void settleAfterAbandonedCapture() override { calls << "settle"; }
    // Presenting or removing a card does not change this set; a test that needs a card to count as
    // live puts its id in.
    QSet<QUuid> liveCardIDs() const override { return live; }
    QUuid present(const Presentation& p) override
    {
        presented.push_back(p);
        calls << "present";
        // The card takes the id of its capture, so a test can predict it.
        return p.result.id;
    }
    void upgradeCardImage(const QUuid& id, const CaptureResult& r, const std::optional<QFuture<std::optional<QByteArray>>>&) override
    {
        // Upgrades and attached saves are not in the call log, so their order relative to other
        // calls cannot be read from it.
        upgrades.emplace_back(id, r);
    }
    void attachCaptureSave(const QFuture<std::optional<QString>>& save, const QUuid&) override { attachedSaves.push_back(save); }
    void presentAndEdit(const CaptureResult& r, const std::optional<QString>&, bool, std::optional<DisplayId>,
                        const std::optional<CaptureResult>&, const AnnotationList&) override
    {
        calls << "present and edit";
        presentedForEditing.push_back(r);
    }
    void markCopied(const QUuid&) override { calls << "mark copied"; }
    void remove(const QUuid&, std::function<void()> then) override
    {
        calls << "remove";
        // Runs at once, inside the call and after the log entry, so whatever it triggers is logged
        // after "remove".
        if (then)
            then();
    }
    void dismissAll() override { calls << "dismiss all"; }
    void holdCountdowns(CountdownHold, bool hold) override { calls << (hold ? "hold" : "release"); }
    std::vector<CaptureResult> presentedForEditing;
};
