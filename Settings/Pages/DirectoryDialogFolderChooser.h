#pragma once

#include "Settings/Pages/FolderChooser.h"

// A Qt directory dialog: folders only, one of them, its button reading "Choose".
class DirectoryDialogFolderChooser : public FolderChooser {
public:
    std::optional<QString> chooseFolder(QWidget* parent) override;
};
