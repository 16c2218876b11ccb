#pragma once

#include <QObject>
#include "Editor/Window/MeasureHintCard.h"

#include <QPointer>

class EditorViewModel;
class QWidget;

// Shows the measuring hint over `area` while the measure tool is current and the user has not
// dismissed it yet ("measureHintSeen"); dismissing it sets that flag for good.
class MeasureHintPresenter : public QObject {
    Q_OBJECT
public:
    MeasureHintPresenter(EditorViewModel& vm, QWidget& area, QObject* parent = nullptr);

    MeasureHintCard* card() const { return m_card; }

private:
    void refresh();

    EditorViewModel& m_vm;
    QWidget& m_area;
    QPointer<MeasureHintCard> m_card;
};
