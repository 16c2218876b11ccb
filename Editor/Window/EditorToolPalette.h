#pragma once

#include "Editor/Window/EditorStyleControlKind.h"
#include "Models/AnnotationKind.h"
#include "Models/EditorTool.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

class EditorRoundedCornersToggle;
class EditorToolButton;
class EditorViewModel;
class QHBoxLayout;

// The leading part of the editor's top bar: a chip with the select tool, a chip with every
// drawing tool in groups (blur and pixelate share the redaction slot, which shows the one
// chosen last), and a style zone of fixed width whose controls follow the selection's shared
// kind, else the tool. It holds no state: it follows the view model, and its only effects are
// choosing a tool and switching rounded corners. The style controls come from a factory; the
// rounded-corners toggle is its own.
class EditorToolPalette : public QWidget {
    Q_OBJECT
public:
    enum class StyleContext { shape, text, step, stroke, highlighter, redact, none };

    explicit EditorToolPalette(EditorViewModel& model, QWidget* parent = nullptr);

    // Which controls apply: from the kind every selected annotation shares when it has
    // controls of its own, else from the tool.
    static StyleContext styleContext(std::optional<AnnotationKind> selectionKind, EditorTool tool);
    // The style zone's controls, left to right.
    static QList<EditorStyleControlKind> styleControls(std::optional<AnnotationKind> selectionKind, EditorTool tool,
                                                       bool hasSelection);
    // What the redaction slot shows: the redaction tool in use, else blur when "blur" is
    // stored, else pixelate.
    static EditorTool redactFace(EditorTool current, const std::optional<QString>& stored);

    // The maker of the style controls; without one the zone keeps its width and shows only
    // the rounded-corners toggle where it applies.
    void setStyleControlFactory(EditorStyleControlFactory factory);

    // The button of a tool (the redaction slot for blur and pixelate); null for crop.
    EditorToolButton* button(EditorTool tool) const;
    EditorToolButton* redactSlot() const { return m_redactSlot; }
    QWidget* styleZone() const { return m_styleZone; }
    // The control of a kind in the style zone now, or null.
    QWidget* styleControl(EditorStyleControlKind kind) const { return m_controls.value(kind); }
    QList<EditorStyleControlKind> shownStyleControls() const { return m_shownKinds; }

    static constexpr int styleZoneWidth = 168;
    static constexpr int styleZoneLeading = 4;

private:
    void refresh();
    void rebuildStyleZone();
    QWidget* makeControl(EditorStyleControlKind kind);

    EditorViewModel& m_vm;
    QList<EditorToolButton*> m_buttons;
    EditorToolButton* m_redactSlot = nullptr;
    QWidget* m_styleZone;
    QHBoxLayout* m_styleLayout;
    EditorStyleControlFactory m_factory;
    std::optional<StyleContext> m_shownContext;
    QList<EditorStyleControlKind> m_shownKinds;
    QMap<EditorStyleControlKind, QWidget*> m_controls;
    EditorRoundedCornersToggle* m_rounded = nullptr;
};
