#pragma once

#include "App/StandIns/StandInLog.h"
#include "Editor/EditorWindowManagerInterface.h"

// Until the editor exists: opening one is logged.
class EditorWindowManagerStandIn : public EditorWindowManagerInterface {
public:
    void open(const CaptureResult&, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&) override
    {
        logStandInOnce(QStringLiteral("the annotation editor"));
    }
};
