/*
 * Answers each history query with an empty value and drops each recorded capture, leaving only a
 * log entry. Callers must therefore cope with null images, an empty directory and a capture that
 * never appears in entries().
 */
#pragma once

#include "App/StandIns/StandInLog.h"
#include "History/CaptureHistoryInterface.h"

// Until the history store is wired in: nothing is kept.
class CaptureHistoryStandIn : public CaptureHistoryInterface {
public:
    std::vector<HistoryEntry> entries() const override { return {}; }
    QImage fullImage(const HistoryEntry&) const override { return {}; }
    QImage baseImage(const HistoryEntry&) const override { return {}; }
    QString directory() const override { return {}; }
    void record(const CaptureResult&, const std::optional<QString>&, const std::optional<QFuture<std::optional<QByteArray>>>&) override
    {
        logStandInOnce(QStringLiteral("the capture history"));
    }
};
