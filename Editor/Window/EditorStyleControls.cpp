/*
 * Turns a control kind into a new widget that works on one view model. The returned function can
 * be kept and called later, and the three size kinds share one class, told apart by the family
 * passed to it.
 */
#include "Editor/Window/EditorStyleControls.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorColorSwatch.h"
#include "Editor/Window/EditorFillStyleControl.h"
#include "Editor/Window/EditorRedactTypeControl.h"
#include "Editor/Window/EditorSizeControl.h"
#include "Editor/Window/EditorTextStyleControl.h"

#include <QPointer>

EditorStyleControlFactory EditorStyleControls::factory(EditorViewModel& vm)
{
    // Held weakly, because the returned function may outlive the model. After that each call gives
    // nullptr instead of using a dangling reference.
    QPointer<EditorViewModel> model(&vm);
    return [model](EditorStyleControlKind kind, QWidget* parent) -> QWidget* {
        if (!model)
            return nullptr;
        EditorViewModel& vm = *model;
        using K = EditorStyleControlKind;
        using F = EditorSizeControl::Family;
        // There is no default case, so a compiler can warn about a kind added to the enum but not
        // here. The return after the switch covers a value outside the enum.
        switch (kind) {
        case K::colour:
            return new EditorColorSwatch(vm, parent);
        case K::strokeWidth:
            return new EditorSizeControl(F::strokeWidth, vm, parent);
        case K::fillStyle:
            return new EditorFillStyleControl(vm, parent);
        case K::roundedCorners:
            return nullptr;
        case K::fontSize:
            return new EditorSizeControl(F::fontSize, vm, parent);
        case K::textStyle:
            return new EditorTextStyleControl(vm, parent);
        case K::stepSize:
            return new EditorSizeControl(F::stepSize, vm, parent);
        case K::redactType:
            return new EditorRedactTypeControl(vm, parent);
        }
        return nullptr;
    };
}
