/*
 * Accepts requests to open an editor but creates none, leaving only a log entry.
 */
#pragma once

#include "App/StandIns/StandInLog.h"
#include "Editor/EditorWindowManagerInterface.h"

// Until the editor exists: opening one is logged; there is never an editor to close.
class EditorWindowManagerStandIn : public EditorWindowManagerInterface {
public:
    void open(const CaptureResult&, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&) override
    {
        logStandInOnce(QStringLiteral("the annotation editor"));
    }
    // The null result means callers must check the pointer; the callbacks are dropped and never
    // run.
    EditorViewModel* open(const CaptureResult&, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&,
                          EditorCallbacks) override
    {
        logStandInOnce(QStringLiteral("the annotation editor"));
        return nullptr;
    }
    void close(const QUuid&) override {}
    // False tells the caller that nothing was committed or closed.
    bool commitAndClose(const QUuid&, bool) override { return false; }
};
