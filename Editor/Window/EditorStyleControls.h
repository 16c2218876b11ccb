#pragma once

#include "Editor/Window/EditorStyleControlKind.h"

class EditorViewModel;

namespace EditorStyleControls {

// The factory the editor window installs in its palette: each kind of style control over
// `vm`. The rounded-corners toggle belongs to the palette, so that kind gives none here.
EditorStyleControlFactory factory(EditorViewModel& vm);

} // namespace EditorStyleControls
