#pragma once

#include "App/CaptureRuns.h"
#include "App/StandIns/StandInLog.h"

// Until the capture runs exist: every run ends at once without pixels.
class CaptureRunsStandIn : public CaptureRuns {
public:
    void run(CaptureMode mode, int, CaptureCoordinator&, std::function<void()> done) override
    {
        logStandInOnce(QStringLiteral("capturing (") + rawValue(mode) + QLatin1Char(')'));
        done();
    }
};
