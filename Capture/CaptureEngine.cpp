/*
 * Tells whether the screen can be grabbed and lists what is on it, asking the registered
 * WindowServer afresh on each call. A missing server counts as no permission, yet not as a lasting
 * problem.
 */
#include "Capture/CaptureEngine.h"

#include "Capture/CaptureError.h"
#include "Platform/Services.h"

#include <QtConcurrent/QtConcurrentRun>

CaptureEngine& CaptureEngine::shared()
{
    static CaptureEngine engine;
    return engine;
}

bool CaptureEngine::hasPermission() const
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    return server && server->captureAccess() == Platform::CaptureAccess::granted;
}

std::optional<QString> CaptureEngine::accessProblem() const
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    if (server && server->captureAccess() == Platform::CaptureAccess::unsupportedDisplay)
        return unsupportedDisplayNotice;
    return std::nullopt;
}

QFuture<ShareableContent> CaptureEngine::shareableContent() const
{
    // The server is looked up on the calling thread, and the captured shared pointer keeps it
    // alive until the worker is done.
    return QtConcurrent::run([server = Platform::services().find<Platform::WindowServer>()] {
        if (!server || server->captureAccess() != Platform::CaptureAccess::granted)
            throw CaptureError(CaptureError::Code::noContent);
        ShareableContent content;
        content.displays = server->displays();
        // No displays is a failure, while an empty window list is a valid answer.
        if (content.displays.isEmpty())
            throw CaptureError(CaptureError::Code::noContent);
        for (const Platform::WindowInfo& w : server->windows()) {
            if (w.onScreen)
                content.windows.append(w);
        }
        return content;
    });
}
