#pragma once

#include <QString>

class QWidget;

// Where a shared file goes: the picker offers what the desktop can do with it, shown from
// `anchor` (above it), and carries out the choice itself. The real one is EditorShareMenu.
class EditorSharePicker {
public:
    virtual ~EditorSharePicker() = default;
    virtual void present(const QString& filePath, QWidget& anchor) = 0;
};
