#pragma once

#include "Editor/Window/EditorIconButton.h"
#include "Editor/Window/EditorInfoPopover.h"

#include <QElapsedTimer>
#include <QPointer>

class EditorInfoLoader;
class EditorViewModel;

// The action bar's "info.circle": opens the image-information popover above it, gathering the
// facts afresh; a click while it is open closes it and gathers nothing.
class EditorInfoButton : public EditorIconButton {
    Q_OBJECT
public:
    explicit EditorInfoButton(EditorViewModel& model, QWidget* parent = nullptr);

    EditorInfoLoader& loader() const { return *m_loader; }
    bool isPopoverShown() const;
    EditorInfoPopover* popover() const { return m_popover; }
    void toggle();

private:
    void show();

    EditorViewModel& m_vm;
    EditorInfoLoader* m_loader;
    QPointer<EditorInfoPopover> m_popover;
    QElapsedTimer m_closedAt; // the press that closed the popover must not open it again
};
