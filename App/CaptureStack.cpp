#include "App/CaptureStack.h"

#include "App/CaptureCoordinator.h"
#include "App/CaptureModeRuns.h"
#include "App/StandIns/EditorWindowManagerStandIn.h"
#include "App/StandIns/FirstRunWindowsStandIn.h"
#include "App/StandIns/SpacePeekStandIn.h"
#include "Capture/CaptureChrome.h"
#include "Capture/CaptureEffects.h"
#include "Capture/CaptureEngine.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/ImageExtensions.h"
#include "Capture/Selection/SelectionOverlayController.h"
#include "History/CaptureActivity.h"
#include "History/CaptureHistoryStore.h"
#include "History/LiveCardSource.h"
#include "History/OpenCapturesRegistry.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "QuickAccess/Cards/QuickAccessController.h"
#include "QuickAccess/ToastController.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/SaveService.h"

namespace {

// The history writer waits while the coordinator captures.
class CoordinatorActivity : public CaptureActivity {
public:
    explicit CoordinatorActivity(const CaptureCoordinator& coordinator) : m_coordinator(coordinator) {}
    bool isCapturing() const override { return m_coordinator.isCapturing(); }

private:
    const CaptureCoordinator& m_coordinator;
};

// The open-captures registry lists the preview controller's cards.
class QuickAccessCards : public LiveCardSource {
public:
    explicit QuickAccessCards(const QuickAccessInterface& quickAccess) : m_quickAccess(quickAccess) {}
    QSet<QUuid> liveCardIDs() const override { return m_quickAccess.liveCardIDs(); }

private:
    const QuickAccessInterface& m_quickAccess;
};

} // namespace

struct CaptureStack::Parts {
    explicit Parts(CardEnvironment cards) : quickAccess(std::move(cards)) {}
    QuickAccessController quickAccess;
    SpacePeekStandIn peek;
    EditorWindowManagerStandIn editors;
    FirstRunWindowsStandIn firstRun;
    SelectionOverlayController overlay;
    CaptureModeRuns runs{CaptureModeRuns::Environment::standard()};
};

CaptureStack::CaptureStack(QObject* parent) : QObject(parent), m_parts(std::make_unique<Parts>(cardEnvironment()))
{
    CaptureCoordinator::Services s;
    s.quickAccess = &m_parts->quickAccess;
    ToastController& toasts = ToastController::shared();
    toasts.environment().playToastSound = [] { CaptureEffects::playToastIfEnabled(); };
    toasts.environment().registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    s.toasts = &toasts;
    s.peek = &m_parts->peek;
    s.editors = &m_parts->editors;
    s.history = &CaptureHistoryStore::shared();
    s.firstRun = &m_parts->firstRun;
    s.selectionOverlay = &m_parts->overlay;
    s.runs = &m_parts->runs;
    s.defaults = &Platform::services().get<Platform::DefaultsStore>();
    s.hasScreenAccess = [] { return CaptureEngine::shared().hasPermission(); };
    s.prewarmEffects = [] { CaptureEffects::prewarm(); };
    s.displayUnderPointer = []() -> std::optional<DisplayId> {
        if (const auto display = DisplayHelpers::screenUnderMouse())
            return display->id;
        return std::nullopt;
    };
    s.encodePNG = [](const QImage& image) { return ImageExtensions::encoded(image, ImageFormat::png, 1.0); };
    s.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale,
                                 const std::optional<QByteArray>& png) {
        CaptureSaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, png, &outcome.error);
        return outcome;
    };
    s.copyInBackground = [](const QImage& image) { ClipboardService::copyInBackground(image); };
    m_coordinator = std::make_unique<CaptureCoordinator>(std::move(s));
    CaptureHistoryStore::shared().setCaptureActivity(std::make_shared<CoordinatorActivity>(*m_coordinator));
    OpenCapturesRegistry::shared().setSources(std::make_shared<QuickAccessCards>(m_parts->quickAccess), nullptr);
}

CardEnvironment CaptureStack::cardEnvironment()
{
    CardEnvironment env = CardEnvironment::system();
    env.isCapturing = [this] { return m_coordinator && m_coordinator->isCapturing(); };
    // The editor windows and the Space-bar peek are stand-ins still: nothing to close or arm.
    return env;
}

void CaptureStack::prewarm() { m_parts->overlay.prewarm(); }

// The history store and the registry outlive the parts they read.
FirstRunWindowsInterface& CaptureStack::firstRunWindows() const { return m_parts->firstRun; }

CaptureStack::~CaptureStack()
{
    CaptureHistoryStore::shared().setCaptureActivity(nullptr);
    OpenCapturesRegistry::shared().setSources(nullptr, nullptr);
}
