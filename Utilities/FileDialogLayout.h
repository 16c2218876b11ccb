#pragma once

#include <QSize>

class QFileDialog;

// Qt's own file dialog laid out so its columns show whole: at least 900 × 560 points (or the
// size the last one was left at in this session), never beyond its screen, and once the folder
// is read the name and date columns as wide as what they list. Main thread only.
namespace FileDialogLayout {

inline constexpr QSize minimumSize{900, 560};

// Call before the dialog is shown.
void prepare(QFileDialog& dialog);

} // namespace FileDialogLayout
