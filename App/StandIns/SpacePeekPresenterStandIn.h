#pragma once

#include "QuickAccess/SpacePeekPresenter.h"

// Until the Space-bar peek exists: arming holds no key, and nothing ever shows.
class SpacePeekPresenterStandIn : public SpacePeekPresenter {
public:
    void arm(SpacePeekSource&) override {}
    void disarm(SpacePeekSource&) override {}
    void show(const Content&, DisplayId, SpacePeekSource&, bool) override {}
    void swap(const Content&) override {}
    void dismiss() override {}
    bool isShowing() const override { return false; }
    const SpacePeekSource* presentingSource() const override { return nullptr; }
    bool isPeekWindow(const QWindow*) const override { return false; }
};
