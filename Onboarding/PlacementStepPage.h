#pragma once

#include <QWidget>

class PreviewPlacementPicker;
namespace Platform {
class DefaultsStore;
}

// The third step: which screen corner the previews of captures float into, chosen on the
// settings' own corner picker, so the choice is the setting itself.
class PlacementStepPage : public QWidget {
    Q_OBJECT
public:
    PlacementStepPage(Platform::DefaultsStore& defaults, bool reduceMotion, QWidget* parent = nullptr);

    PreviewPlacementPicker& picker() const { return *m_picker; }

private:
    PreviewPlacementPicker* m_picker;
};
