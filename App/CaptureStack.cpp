#include "App/CaptureStack.h"

#include "App/CaptureCoordinator.h"
#include "App/StandIns/CaptureHistoryStandIn.h"
#include "App/StandIns/CaptureRunsStandIn.h"
#include "App/StandIns/EditorWindowManagerStandIn.h"
#include "App/StandIns/FirstRunWindowsStandIn.h"
#include "App/StandIns/QuickAccessStandIn.h"
#include "App/StandIns/SelectionOverlayStandIn.h"
#include "App/StandIns/SpacePeekStandIn.h"
#include "App/StandIns/ToastStandIn.h"
#include "Capture/ImageExtensions.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/SaveService.h"


struct CaptureStack::Parts {
    QuickAccessStandIn quickAccess;
    ToastStandIn toasts;
    SpacePeekStandIn peek;
    EditorWindowManagerStandIn editors;
    CaptureHistoryStandIn history;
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
    s.history = &m_parts->history;
    s.firstRun = &m_parts->firstRun;
    s.selectionOverlay = &m_parts->overlay;
    s.runs = &m_parts->runs;
    s.defaults = &Platform::services().get<Platform::DefaultsStore>();
    s.hasScreenAccess = [] { return true; };
    s.displayUnderPointer = [] { return std::optional<DisplayId>(); };
    s.encodePNG = [](const QImage& image) { return ImageExtensions::encoded(image, ImageFormat::png, 1.0); };
    s.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale,
                                 const std::optional<QByteArray>& png) {
        CaptureSaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, png, &outcome.error);
        return outcome;
    };
    s.copyInBackground = [](const QImage& image) { ClipboardService::copyInBackground(image); };
    m_coordinator = std::make_unique<CaptureCoordinator>(std::move(s));
}

CaptureStack::~CaptureStack() = default;
