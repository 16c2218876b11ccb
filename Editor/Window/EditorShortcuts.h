#pragma once

#include "Models/EditorTool.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class EditorViewModel;
class QAction;
class QWidget;

// The editor's window-wide chords: undo, redo, save, save as and copy. They fire while their
// editor window is active; the ones a state leaves out are not bound at all, so the key goes
// on to the canvas (a selected annotation's copy) or the selectable text. Main thread only.
class EditorShortcuts : public QObject {
    Q_OBJECT
public:
    enum class Command { undo, redo, save, saveAs, copy };
    struct Chord {
        QKeySequence keys;
        Command command;
        friend bool operator==(const Chord&, const Chord&) = default;
    };

    // The chords bound in a state, in the order the editor lays them out: save as leaves while
    // cropping, copy while the selectable text shows or annotations are selected.
    static QList<Chord> bound(EditorTool tool, bool showsLiveText, bool hasSelection);

    // Binds the chords on `owner` (any widget of the editor window) and follows the model.
    EditorShortcuts(QWidget& owner, EditorViewModel& model, std::function<void(Command)> perform);

    // The action of a command; its shortcut is empty while the command is not bound.
    QAction* action(Command command) const;

private:
    void rebind();

    EditorViewModel& m_vm;
    QList<std::pair<Command, QAction*>> m_actions;
};
