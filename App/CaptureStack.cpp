#include "App/CaptureStack.h"

#include "App/CaptureCoordinator.h"
#include "App/StandIns/CaptureHistoryStandIn.h"
#include "App/StandIns/CaptureRunsStandIn.h"
#include "App/StandIns/EditorWindowManagerStandIn.h"
#include "App/StandIns/FirstRunWindowsStandIn.h"
#include "App/StandIns/QuickAccessStandIn.h"
#include "App/StandIns/SelectionOverlayStandIn.h"
#include "App/StandIns/SpacePeekStandIn.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "QuickAccess/ToastController.h"
#include "Utilities/ClipboardService.h"

#include <QBuffer>
#include <QImageWriter>

struct CaptureStack::Parts {
    QuickAccessStandIn quickAccess;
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
    // Still to wire as their parts land: the toast sound (the capture sounds), listing the panel
    // among our own windows (the capture chrome) and revealing saved files (the workspace).
    ToastController& toasts = ToastController::shared();
    toasts.prewarm();
    s.toasts = &toasts;
    s.peek = &m_parts->peek;
    s.editors = &m_parts->editors;
    s.history = &m_parts->history;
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
}

CaptureStack::~CaptureStack() = default;
