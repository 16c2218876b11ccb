// The first save's folder prompt: Qt's own folder dialog, starting in the save folder, at a size
// that shows its columns whole.

#include "QuickAccess/Cards/QtSaveFolderPrompt.h"
#include "Utilities/FileDialogLayout.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SaveFolderPromptDialog, ItOpensInTheGivenFolderAtAWideSizeAndAnswersOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The outer optional tells whether the prompt has answered at all, the inner one whether a
    // folder was chosen, so a cancel shows as an engaged outer optional around an empty one.
    std::optional<std::optional<QString>> answer;
    {
        QtSaveFolderPrompt prompt;
        prompt.ask(folder.path(), [&answer](const std::optional<QString>& chosen) { answer = chosen; });
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The dialog is looked up among the top-level widgets and taken only once visible,
                // so its size and folder are read after it was shown.
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        }));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // Capping by the available screen area keeps the expectation right on a screen smaller
        // than the minimum size, where the dialog has to shrink.
        EXPECT_EQ(dialog->size(), FileDialogLayout::minimumSize.boundedTo(screen));
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->reject();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt) << "cancelled";
}

} // namespace
