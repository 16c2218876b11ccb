#pragma once

#include <QWidget>

// The third step: which screen corner the previews of captures float into.
class PlacementStepPage : public QWidget {
    Q_OBJECT
public:
    explicit PlacementStepPage(QWidget* parent = nullptr);
};
