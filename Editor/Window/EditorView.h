#pragma once

#include "Editor/Window/EditorOutputServices.h"

#include <QWidget>

class AnnotationCanvasView;
class EditorActionBar;
class EditorBar;
class EditorCanvasArea;
class EditorOutputFlows;
class EditorShortcuts;
class EditorTitleBarActions;
class EditorToolPalette;
class EditorViewModel;

// The whole content of one editor window, top to bottom: the top bar (the tool palette and the
// title-bar actions, the window buttons over its leading 78 points), the canvas area and the
// action bar. It carries the window-wide chords and the save, copy and commit flows, and
// installs the flows' hooks on the view model. The palette, the title-bar actions and the
// action bar's controls sit in the slots the bars keep for them.
class EditorView : public QWidget {
    Q_OBJECT
public:
    EditorView(EditorViewModel& model, EditorOutputServices services, QWidget* parent = nullptr);
    ~EditorView() override;

    EditorViewModel& model() const { return m_vm; }
    EditorOutputFlows& flows() const { return *m_flows; }
    EditorShortcuts& shortcuts() const { return *m_shortcuts; }
    EditorBar& topBar() const { return *m_topBar; }
    EditorBar& actionBar() const { return *m_actionBar; }
    EditorCanvasArea& canvasArea() const { return *m_canvasArea; }
    AnnotationCanvasView& canvas() const;

    // Where the later controls go.
    QWidget& toolPaletteSlot() const { return *m_paletteSlot; }
    QWidget& titleBarActionsSlot() const { return *m_titleActionsSlot; }
    QWidget& actionBarSlot() const { return *m_actionSlot; }
    EditorToolPalette& toolPalette() const { return *m_palette; }
    EditorTitleBarActions& titleBarActions() const { return *m_titleActions; }
    EditorActionBar& actionBarControls() const { return *m_actionControls; }

    // True for a moment after a copy that keeps the editor open; the action bar confirms it.
    bool copiedConfirmation() const { return m_copiedConfirmation; }
    static constexpr int copiedConfirmationMs = 1400;

signals:
    void copiedConfirmationChanged(bool shown);

protected:
    void changeEvent(QEvent* event) override;

private:
    void flashCopied();

    EditorViewModel& m_vm;
    EditorOutputFlows* m_flows;
    EditorBar* m_topBar;
    EditorBar* m_actionBar;
    EditorCanvasArea* m_canvasArea;
    QWidget* m_paletteSlot;
    QWidget* m_titleActionsSlot;
    QWidget* m_actionSlot;
    EditorShortcuts* m_shortcuts;
    EditorToolPalette* m_palette = nullptr;
    EditorTitleBarActions* m_titleActions = nullptr;
    EditorActionBar* m_actionControls = nullptr;
    bool m_copiedConfirmation = false;
    int m_flashGeneration = 0;
};
