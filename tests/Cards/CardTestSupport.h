#pragma once

#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"
#include "QuickAccess/Cards/CardEnvironment.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/QuickAccessController.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/ManualScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

// Editor windows that record what the cards ask; an editor comes up unless told otherwise.
struct FakeCardEditors : EditorWindowManagerInterface {
    struct Opened {
        CaptureResult result;
        std::optional<QUuid> key;
        std::optional<EditorCallbacks> callbacks;
        AnnotationList annotations;
    };
    std::vector<Opened> opened;
    std::vector<QUuid> closed;
    bool opens = true;
    std::vector<std::unique_ptr<EditorViewModel>> models;

    void open(const CaptureResult& r, const AnnotationList& annotations, const std::optional<QUuid>& key,
              const std::optional<QString>&) override
    {
        opened.push_back({r, key, std::nullopt, annotations});
    }
    EditorViewModel* open(const CaptureResult& r, const AnnotationList& annotations, const std::optional<QUuid>& key,
                          const std::optional<QString>&, EditorCallbacks callbacks) override
    {
        opened.push_back({r, key, std::move(callbacks), annotations});
        if (!opens)
            return nullptr;
        models.push_back(std::make_unique<EditorViewModel>(r, Platform::Size(r.image.width(), r.image.height()), QList<Annotation>(),
                                                           EditorViewModel::TextServices{}));
        return models.back().get();
    }
    void close(const QUuid& key) override { closed.push_back(key); }
    bool commitAndClose(const QUuid&, bool) override { return false; }
};

// The surroundings of a preview-card test: one 1440 × 900 display (a 24-point bar at the
// top) of unknown physical size, a clock moved by hand, the pointer far from any pile, and
// neighbours that record what they were asked.
struct CardRig {
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    QDateTime epoch = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    QList<Platform::DisplayInfo> displays{display(1, Platform::Rect(0, 0, 1440, 900), true)};
    std::optional<Platform::Point> pointer = Platform::Point(700, 450);
    bool reduceMotion = false;
    bool capturing = false;
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();

    struct Toast {
        QString text; // the file, or why it was not saved
        std::optional<DisplayId> display;
    };
    std::vector<Toast> savedToasts;
    std::vector<Toast> failedToasts;
    // What the save folder does with a save; by default it writes "/saves/<n>.png".
    std::function<CaptureCard::SaveOutcome()> saveOutcome;
    int saves = 0;
    FakeCardEditors editors;
    int disarms = 0;
    int dismissedPeeks = 0;

    CardRig() { Preferences::registerDefaults(defaults()); }
    ~CardRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static Platform::DisplayInfo display(DisplayId id, const Platform::Rect& frame, bool primary)
    {
        Platform::DisplayInfo d;
        d.id = id;
        d.frame = frame;
        d.visibleFrame = Platform::Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - 24);
        d.nativeGeometry = QRect(int(frame.minX()), 0, int(frame.width()), int(frame.height()));
        d.primary = primary;
        return d;
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    QDateTime now() const { return epoch.addMSecs(qint64(clock->now() * 1000)); }

    CardEnvironment environment()
    {
        CardEnvironment env;
        env.scheduler = clock;
        env.now = [this] { return now(); };
        env.displays = [this] { return displays; };
        env.screenSpace = [] { return Platform::ScreenSpace(QRectF(0, 0, 1440, 900)); };
        env.pointer = [this] { return pointer; };
        env.reduceMotion = [this] { return reduceMotion; };
        env.windowRoles = roles;
        env.showSavedToast = [this](const QString& file, std::optional<DisplayId> d) { savedToasts.push_back({file, d}); };
        env.showSaveFailedToast = [this](const QString& why, std::optional<DisplayId> d) { failedToasts.push_back({why, d}); };
        env.saveToDefaultLocation = [this](const QImage&, const QDateTime&, double) {
            ++saves;
            if (saveOutcome)
                return saveOutcome();
            return CaptureCard::SaveOutcome{QStringLiteral("/saves/%1.png").arg(saves), {}};
        };
        env.isCapturing = [this] { return capturing; };
        env.editors = &editors;
        env.disarmPeek = [this] { ++disarms; };
        env.dismissPeek = [this] { ++dismissedPeeks; };
        return env;
    }

    // A capture of one colour, taken now.
    CaptureResult capture(QColor colour = Qt::red, QSize size = QSize(400, 300)) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return CaptureResult{QUuid::createUuid(), image, CaptureMode::area, DisplayId(1), now(), 1};
    }

    static QuickAccessInterface::Presentation presentation(const CaptureResult& result)
    {
        QuickAccessInterface::Presentation p;
        p.result = result;
        p.display = result.displayID;
        return p;
    }

    // Presents and lets the card into its pile (the next turn of the main loop).
    QUuid show(QuickAccessController& controller, const CaptureResult& result)
    {
        const QUuid id = controller.present(presentation(result));
        clock->advance(0);
        return id;
    }

    static void setDuration(double seconds) { defaults().set(PreferenceKeys::previewDurationSeconds, seconds); }
};

#include <gtest/gtest.h>

// A controller over the rig, made fresh for each test.
struct CardControllerTest : testing::Test {
    CardRig rig;
    std::unique_ptr<QuickAccessController> controller;

    void SetUp() override { controller = std::make_unique<QuickAccessController>(rig.environment()); }
    void TearDown() override { controller.reset(); }

    QUuid show(const CaptureResult& result) { return rig.show(*controller, result); }
    QUuid show() { return show(rig.capture()); }
    PileHost* pileOf(DisplayId display = 1) const { return controller->host(display); }
    std::shared_ptr<CaptureCard> card(const QUuid& id) const
    {
        PileHost* host = controller->hostForCard(id);
        return host ? host->pile().card(id) : nullptr;
    }
    std::optional<QDateTime> deadline(const QUuid& id) const
    {
        const auto c = card(id);
        return c ? c->deadline : std::nullopt;
    }
    QDateTime in(double seconds) const { return rig.now().addMSecs(qint64(seconds * 1000)); }
};
