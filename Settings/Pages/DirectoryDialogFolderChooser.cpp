/*
 * Runs an application-modal directory dialog and returns its first selection, or nothing when it
 * is dismissed or accepted with nothing selected, so callers never index an empty list.
 */
#include "Settings/Pages/DirectoryDialogFolderChooser.h"

#include <QFileDialog>

std::optional<QString> DirectoryDialogFolderChooser::chooseFolder(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
