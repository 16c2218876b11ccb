#pragma once

#include "App/CaptureCoordinator.h"
#include "App/CaptureRuns.h"
#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "History/CaptureHistoryInterface.h"
#include "Onboarding/FirstRunWindowsInterface.h"
#include "common/FakeQuickAccess.h"
#include "QuickAccess/SpacePeekInterface.h"
#include "QuickAccess/ToastInterface.h"

#include <QStringList>

#include <map>
#include <memory>

// Fakes of everything the coordinator talks to; each records what it was asked.

struct FakeToasts : ToastInterface {
    // Holds presented and updated toasts alike, in order of arrival; `calls` tells the two apart.
    std::vector<ToastContent> shown;
    QStringList hiding;
    QStringList calls; // "present: message" or "update: message", and "dismiss"
    void present(const ToastContent& c, std::optional<DisplayId>, bool) override
    {
        shown.push_back(c);
        calls << "present: " + c.message;
    }
    void setHiddenForCapture(bool hidden) override { hiding << (hidden ? "hide" : "show"); }
    void dismiss(bool) override { calls << "dismiss"; }
    void updateInPlace(const ToastContent& c, bool) override
    {
        shown.push_back(c);
        calls << "update: " + c.message;
    }
};

// The test sets `armed` itself; `spaceKey` follows the register and unregister calls, and
// registering succeeds every time.
struct FakePeek : SpacePeekInterface {
    bool suspended = false;
    bool armed = false;
    bool spaceKey = false;
    // Unregistering does not lower this: register, unregister, register leaves 2 with the key
    // held.
    int registrations = 0;
    void setSuspended(bool s) override { suspended = s; }
    void dismiss() override {}
    bool isArmed() const override { return armed; }
    bool hasSpaceKey() const override { return spaceKey; }
    void unregisterSpaceKey() override { spaceKey = false; }
    bool registerSpaceKey() override
    {
        ++registrations;
        spaceKey = true;
        return true;
    }
};

struct FakeEditors : EditorWindowManagerInterface {
    // Filled by both overloads of `open`, so its indexes match those of `callbacks` only while
    // each open passes callbacks.
    std::vector<CaptureResult> opened;
    std::vector<EditorCallbacks> callbacks; // of the opens that passed them
    QStringList calls;                      // "close" and "commit" with their keys' presence
    // The editors of the opens that ask for one back, when the test wants them.
    bool givesModels = false;
    // Held through pointers, so a model already handed out keeps its address when the vector
    // grows. The models live as long as this fake.
    std::vector<std::unique_ptr<EditorViewModel>> models;
    void open(const CaptureResult& r, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&) override
    {
        opened.push_back(r);
    }
    EditorViewModel* open(const CaptureResult& r, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&,
                          EditorCallbacks c) override
    {
        opened.push_back(r);
        callbacks.push_back(std::move(c));
        if (!givesModels)
            return nullptr;
        // The model's size is the image's size in pixels, and it starts without annotations: those
        // passed to `open` are dropped.
        models.push_back(std::make_unique<EditorViewModel>(r, Platform::Size(r.image.width(), r.image.height()),
                                                           QList<Annotation>(), EditorViewModel::TextServices{}));
        return models.back().get();
    }
    void close(const QUuid&) override { calls << "close"; }
    bool commitAndClose(const QUuid&, bool) override
    {
        calls << "commit";
        return false;
    }
};

// Answers from `list`, `full`, `base` and `folder` as the test fills them. Recording adds to
// `records` alone, so a recorded capture does not turn up in `entries()`.
struct FakeHistory : CaptureHistoryInterface {
    std::vector<HistoryEntry> list;
    std::map<QUuid, QImage> full, base;
    QString folder;
    struct Record {
        CaptureResult result;
        std::optional<QString> savedFile;
    };
    std::vector<Record> records;
    std::vector<HistoryEntry> entries() const override { return list; }
    QFuture<QImage> fullImage(const HistoryEntry& e) const override
    {
        // The future is already finished, so the caller need not wait. An id that is not in the
        // map gives a null image; the count comes first because `at` throws on a missing key.
        return QtFuture::makeReadyFuture(full.count(e.id) ? full.at(e.id) : QImage());
    }
    QFuture<QImage> baseImage(const HistoryEntry& e) const override
    {
        return QtFuture::makeReadyFuture(base.count(e.id) ? base.at(e.id) : QImage());
    }
    QString directory() const override { return folder; }
    void record(const CaptureResult& r, const std::optional<QString>& saved, const std::optional<QFuture<std::optional<QByteArray>>>&) override
    {
        records.push_back({r, saved});
    }
};

struct FakeFirstRun : FirstRunWindowsInterface {
    QStringList shown;
    void showOnboarding() override { shown << "onboarding"; }
    void showPermissionWindow() override { shown << "permission"; }
};

struct FakeOverlay : SelectionOverlayInterface {
    std::optional<Platform::Rect> selection;
    QList<SelectionCapture::FrozenScreen> frozen;
    // Kept until the test calls it with a result; another `begin` replaces it.
    std::function<void(const SelectionResult&)> completion;
    SelectionMode beganIn = SelectionMode::area;
    void prewarm() override {}
    void begin(SelectionMode mode, std::function<void(const SelectionResult&)> done) override
    {
        beganIn = mode;
        completion = std::move(done);
    }
    void applyFrozenImages() override {}
    // Hands the screens over and leaves the list empty, so a second take gets nothing, while
    // `frozenScreens()` only looks.
    QList<SelectionCapture::FrozenScreen> takeFrozenScreens() override { return std::exchange(frozen, {}); }
    std::function<void(SelectionMode)> onModeChanged;
    int cancels = 0;
    // A hook for the test itself, with no setter in the interface. `cancel()` counts first and
    // then calls it, and leaves `selection` and `completion` untouched.
    std::function<void()> onCancel;
    void cancel() override
    {
        ++cancels;
        if (onCancel)
            onCancel();
    }
    std::optional<Platform::Rect> currentSelection() const override { return selection; }
    const QList<SelectionCapture::FrozenScreen>& frozenScreens() const override { return frozen; }
    void setOnModeChanged(std::function<void(SelectionMode)> cb) override { onModeChanged = std::move(cb); }
    std::function<void()> onSelectionChanged;
    void setOnSelectionChanged(std::function<void()> cb) override { onSelectionChanged = std::move(cb); }
    // The user drags to `rect`.
    void select(const Platform::Rect& rect)
    {
        // Stored before the callback runs, so a listener that asks `currentSelection()` gets the
        // new rectangle.
        selection = rect;
        if (onSelectionChanged)
            onSelectionChanged();
    }
};

// Runs that the test drives by hand: each started run waits until the test ends it.
struct FakeRuns : CaptureRuns {
    struct Started {
        CaptureMode mode;
        int generation;
        std::function<void()> done;
    };
    // In order of starting. A new run may move the entries in memory, so do not keep a reference
    // to one across a start.
    std::vector<Started> started;
    void run(CaptureMode mode, int generation, CaptureRunHost&, std::function<void()> done) override
    {
        started.push_back({mode, generation, std::move(done)});
    }
};

// One of each fake, and a coordinator's services over them: every interface wired to its
// fake, the runs and the defaults as given, no functions set.
struct CoordinatorFakes {
    FakeQuickAccess quickAccess;
    FakeToasts toasts;
    FakePeek peek;
    FakeEditors editors;
    FakeHistory history;
    FakeFirstRun firstRun;
    FakeOverlay overlay;

    // Each call points at the same fakes, so coordinators built from two calls share their
    // recordings. `runs` and `defaults` stay with the caller, who passes a `FakeRuns` to drive
    // runs by hand.
    CaptureCoordinator::Services services(CaptureRuns* runs, Platform::DefaultsStore* defaults)
    {
        CaptureCoordinator::Services s;
        s.quickAccess = &quickAccess;
        s.toasts = &toasts;
        s.peek = &peek;
        s.editors = &editors;
        s.history = &history;
        s.firstRun = &firstRun;
        s.selectionOverlay = &overlay;
        s.runs = runs;
        s.defaults = defaults;
        return s;
    }
};
