#pragma once

#include <QString>

#include <optional>

class QWidget;

// Lets the user pick a folder: a modal directory dialog in the product, an answer in tests.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder, or nothing when the user cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
};
