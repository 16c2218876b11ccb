#include "App/CaptureStack.h"

#include "App/CaptureCoordinator.h"
#include "App/StandIns/CaptureRunsStandIn.h"
#include "App/StandIns/EditorWindowManagerStandIn.h"
#include "App/StandIns/FirstRunWindowsStandIn.h"
#include "App/StandIns/QuickAccessStandIn.h"
#include "App/StandIns/SelectionOverlayStandIn.h"
#include "App/StandIns/SpacePeekStandIn.h"
#include "App/StandIns/ToastStandIn.h"
#include "History/CaptureActivity.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Utilities/ClipboardService.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// The history writer waits while the coordinator captures.
class CoordinatorActivity : public CaptureActivity {
public:
    explicit CoordinatorActivity(const CaptureCoordinator& coordinator) : m_coordinator(coordinator) {}
    bool isCapturing() const override { return m_coordinator.isCapturing(); }

private:
    const CaptureCoordinator& m_coordinator;
};

} // namespace

struct CaptureStack::Parts {
    QuickAccessStandIn quickAccess;
    ToastStandIn toasts;
    SpacePeekStandIn peek;
    EditorWindowManagerStandIn editors;
    FirstRunWindowsStandIn firstRun;
    SelectionOverlayStandIn overlay;
    CaptureRunsStandIn runs;
};

CaptureStack::CaptureStack(QObject* parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    CaptureCoordinator::Services s;
    s.quickAccess = &m_parts->quickAccess;
    s.toasts = &m_parts->toasts;
    s.peek = &m_parts->peek;
    s.editors = &m_parts->editors;
    s.history = &CaptureHistoryStore::shared();
    s.firstRun = &m_parts->firstRun;
    s.selectionOverlay = &m_parts->overlay;
    s.runs = &m_parts->runs;
    s.defaults = &Platform::services().get<Platform::DefaultsStore>();
    s.hasScreenAccess = [] { return true; };
    s.displayUnderPointer = [] { return std::optional<DisplayId>(); };
    s.encodePNG = [](const QImage& image) -> std::optional<QByteArray> {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(image))
            return std::nullopt;
        return bytes;
    };
    s.saveToDefaultLocation = [](const QImage&, const QDateTime&, double, const std::optional<QByteArray>&) {
        logStandInOnce(QStringLiteral("saving captures"));
        return CaptureSaveOutcome{std::nullopt, QStringLiteral("Saving is not available yet.")};
    };
    s.copyInBackground = [](const QImage& image) { ClipboardService::copyInBackground(image); };
    m_coordinator = std::make_unique<CaptureCoordinator>(std::move(s));
    CaptureHistoryStore::shared().setCaptureActivity(std::make_shared<CoordinatorActivity>(*m_coordinator));
}

// The history store outlives the coordinator it waits on.
CaptureStack::~CaptureStack() { CaptureHistoryStore::shared().setCaptureActivity(nullptr); }
