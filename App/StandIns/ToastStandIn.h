/*
 * Writes each notice to the failure log as its message, followed by a colon and the detail when it
 * has one.
 */
#pragma once

#include "App/StandIns/StandInLog.h"
#include "QuickAccess/ToastInterface.h"

// Until the toast panel exists: notices go to the log.
class ToastStandIn : public ToastInterface {
public:
    void present(const ToastContent& content, std::optional<DisplayId>, bool) override
    {
        // The gap itself is reported once per process; the notice below is logged every time.
        logStandInOnce(QStringLiteral("the notice panel"));
        Platform::logFailure(QStringLiteral("Morvex: ") + content.message
                             + (content.detail ? QStringLiteral(": ") + *content.detail : QString()));
    }
    void setHiddenForCapture(bool) override {}
    void dismiss(bool) override {}
    // Nothing is on screen to change, so an update becomes a further log entry.
    void updateInPlace(const ToastContent& content, bool sound) override { present(content, std::nullopt, sound); }
};
