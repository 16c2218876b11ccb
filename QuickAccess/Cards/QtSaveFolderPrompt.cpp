/*
 * Shows one directory dialog at a time and hands its answer to every caller that asked while it
 * was open.
 */
#include "QuickAccess/Cards/QtSaveFolderPrompt.h"

#include "Utilities/FileDialogLayout.h"

#include <QFileDialog>

namespace {

// `done` hears the dialog's answer.
void whenAnswered(QFileDialog* dialog, std::function<void(const std::optional<QString>&)> done)
{
    // Each call adds a connection, so callers are answered in the order they asked; a cancelled
    // dialog or an empty selection gives nullopt.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.front()) : std::nullopt);
    });
}

} // namespace

QtSaveFolderPrompt::~QtSaveFolderPrompt()
{
    // Null once an answered dialog has deleted itself.
    if (m_dialog)
        m_dialog->deleteLater();
}

void QtSaveFolderPrompt::ask(const QString& startFolder, std::function<void(const std::optional<QString>&)> done)
{
    // The start folder counts only when a dialog is built; asking again leaves an open one where
    // the user has browsed to.
    if (!m_dialog) {
        auto* dialog = new QFileDialog(nullptr, message, startFolder); // deletes itself once answered
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
        FileDialogLayout::prepare(*dialog);
        m_dialog = dialog;
    }
    // One prompt at a time: a second save waits for the same answer.
    whenAnswered(m_dialog, std::move(done));
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
