#pragma once

#include <QSize>

class QFileDialog;

// Qt's own file dialog laid out so its columns show whole: at least 900 × 560 points (or the
// size the last one was left at in this session), never beyond its screen, and once the folder
// is read (and whenever the list changes width) every column as wide as what it lists while
// the list has room, the name column taking what is left; only where the list is too narrow
// for them all are names shortened, with an ellipsis. Main thread only.
namespace FileDialogLayout {

inline constexpr QSize minimumSize{900, 560};

// Call before the dialog is shown.
void prepare(QFileDialog& dialog);

} // namespace FileDialogLayout
