#pragma once

#include <QSet>
#include <QUuid>

// The editor windows that were opened with a key (a capture's id).
// Read on the main thread only.
class OpenEditorSource {
public:
    virtual ~OpenEditorSource() = default;
    virtual QSet<QUuid> openEditorKeys() const = 0;
};
