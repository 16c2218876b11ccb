/*
 * Keeps one action per command for the life of the owner and changes only their key sequences as
 * the editor's state changes. bound is the pure rule from state to chords; rebind applies it to
 * the actions, once at construction and then on each model signal that can alter the result. A
 * triggered action passes its command to the callback.
 */
#include "Editor/Window/EditorShortcuts.h"

#include "Editor/EditorViewModel.h"

#include <QAction>
#include <QWidget>

namespace {

using Command = EditorShortcuts::Command;

const QKeySequence undoKeys(Qt::CTRL | Qt::Key_Z);
const QKeySequence redoKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const QKeySequence saveKeys(Qt::CTRL | Qt::Key_S);
const QKeySequence saveAsKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
const QKeySequence copyKeys(Qt::CTRL | Qt::Key_C);

} // namespace

QList<EditorShortcuts::Chord> EditorShortcuts::bound(EditorTool tool, bool showsLiveText, bool hasSelection)
{
    // Undo, redo and save stay bound in every state; the conditions below only add to them.
    QList<Chord> chords{{undoKeys, Command::undo}, {redoKeys, Command::redo}, {saveKeys, Command::save}};
    if (tool != EditorTool::crop)
        chords.append({saveAsKeys, Command::saveAs});
    if (!showsLiveText && !hasSelection)
        chords.append({copyKeys, Command::copy});
    return chords;
}

EditorShortcuts::EditorShortcuts(QWidget& owner, EditorViewModel& model, std::function<void(Command)> perform)
    : QObject(&owner), m_vm(model)
{
    for (const Command command : {Command::undo, Command::redo, Command::save, Command::saveAs, Command::copy}) {
        auto* action = new QAction(&owner); // the owner deletes it
        if (command == Command::saveAs)
            action->setText(QStringLiteral("Save as\u2026"));
        // Window context lets a chord fire wherever the focus is in the owner's window. It works
        // only for an action added to a widget, hence addAction below.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [perform, command] {
            if (perform)
                perform(command);
        });
        owner.addAction(action);
        m_actions.append({command, action});
    }
    // These signals match the three inputs of bound. A new input there needs its own signal here,
    // or the chords go stale.
    connect(&model, &EditorViewModel::toolChanged, this, &EditorShortcuts::rebind);
    connect(&model, &EditorViewModel::showLiveTextChanged, this, &EditorShortcuts::rebind);
    connect(&model, &EditorViewModel::selectedIDsChanged, this, &EditorShortcuts::rebind);
    // The signals report changes only, so the starting state is bound by hand.
    rebind();
}

QAction* EditorShortcuts::action(Command command) const
{
    for (const auto& [c, action] : m_actions) {
        if (c == command)
            return action;
    }
    return nullptr;
}

void EditorShortcuts::rebind()
{
    const QList<Chord> chords = bound(m_vm.tool(), m_vm.showLiveText(), !m_vm.selectedIDs().isEmpty());
    for (const auto& [command, action] : m_actions) {
        // Starts empty, so a command absent from the chords loses its keys. With the crop tool,
        // save as ends up with an empty sequence while save keeps Ctrl+S.
        QKeySequence keys;
        for (const Chord& chord : chords) {
            if (chord.command == command)
                keys = chord.keys;
        }
        if (action->shortcut() != keys)
            action->setShortcut(keys);
    }
}
