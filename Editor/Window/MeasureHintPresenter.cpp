/*
 * Keeps one hint card in step with two conditions, the current tool and a stored flag. A change of
 * either runs refresh(), which compares what is wanted with whether a card exists, and creates or
 * removes it. Dismissing the card only sets the flag; the store's change signal then leads back to
 * refresh().
 */
#include "Editor/Window/MeasureHintPresenter.h"

#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/MeasureHintCard.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QWidget>

MeasureHintPresenter::MeasureHintPresenter(EditorViewModel& vm, QWidget& area, QObject* parent)
    : QObject(parent), m_vm(vm), m_area(area)
{
    connect(&vm, &EditorViewModel::toolChanged, this, &MeasureHintPresenter::refresh);
    connect(&Preferences::shared().defaults(), &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == PreferenceKeys::measureHintSeen)
            refresh();
    });
    refresh();
}

void MeasureHintPresenter::refresh()
{
    const bool wanted = m_vm.tool() == EditorTool::measure && !Preferences::shared().defaults().boolValue(PreferenceKeys::measureHintSeen);
    if (wanted == bool(m_card))
        return;
    if (!wanted) {
        // m_card is cleared first, so a refresh() set off by the hiding finds no card.
        // deleteLater() is needed because this can run inside the card's own click handler.
        MeasureHintCard* card = m_card;
        m_card = nullptr;
        card->hide();
        card->deleteLater();
        // The canvas below takes the keys again.
        if (auto* canvas = m_area.findChild<AnnotationCanvasView*>())
            canvas->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_card = new MeasureHintCard([] { Preferences::shared().defaults().set(PreferenceKeys::measureHintSeen, true); }, &m_area);
    m_card->show();
    m_card->raise();
}
