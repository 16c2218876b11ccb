#pragma once

#include "QuickAccess/Cards/SaveFolderPrompt.h"

#include <QPointer>

class QFileDialog;

// The folder prompt as a free-standing directory dialog on top of other windows (not modal,
// no parent), one at a time: asking again while it is open brings it forward.
class QtSaveFolderPrompt : public SaveFolderPrompt {
public:
    ~QtSaveFolderPrompt() override;
    void ask(const QString& startFolder, std::function<void(const std::optional<QString>&)> done) override;

private:
    QPointer<QFileDialog> m_dialog;
};
