#pragma once

#include "Editor/Window/EditorSharePicker.h"
#include "Platform/Workspace.h"

#include <QList>

class QMenu;

// The share picker of the desktop: the applications for the file's type (the default first),
// then "Email…" when mail can take an attachment, "Copy File" and "Show in Folder". The menu
// belongs to the anchor, so it goes when the anchor's window does.
class EditorShareMenu : public EditorSharePicker {
public:
    void present(const QString& filePath, QWidget& anchor) override;

    // The menu for a file, not shown; its owner is `parent`.
    static QMenu* build(const QString& filePath, QWidget* parent);
};
