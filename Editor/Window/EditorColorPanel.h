#pragma once

class EditorViewModel;
class QColorDialog;
class QWidget;

// The one colour panel of the process (Qt's colour dialog), working for one editor window at a
// time: every colour it reports goes at once to that editor's selection or tool, opaque (the
// hex form has no alpha). It closes when another editor window becomes the active one, and
// goes with its own window.
namespace EditorColorPanel {

// Shows the panel for the editor of `vm` in the window `owner`, closing it for any other one.
void open(EditorViewModel& vm, QWidget* owner);
void close();
// The open panel, null while closed.
QColorDialog* shown();
// The editor window the open panel works for.
QWidget* owner();

} // namespace EditorColorPanel
