/*
 * Builds the content of one editor window as a column of top bar, hairline, canvas area, hairline
 * and action bar, all sharing one view model. Undo and redo chords go straight to the model, while
 * save, save-as and copy go through the output flows. The model reaches those flows through three
 * hooks that the constructor installs and the destructor clears. A copy confirmed by the flows
 * comes back as a timed flag, whose change signal drives the action bar's controls. The tooltip
 * host is created last, because later siblings stack above earlier ones.
 */
#include "Editor/Window/EditorView.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/Window/EditorActionBar.h"
#include "Editor/Window/EditorBar.h"
#include "Editor/Window/EditorCanvasArea.h"
#include "Editor/Window/EditorLayout.h"
#include "Editor/Window/EditorOutputFlows.h"
#include "Editor/Window/EditorShortcuts.h"
#include "Editor/Window/EditorStyleControls.h"
#include "Editor/Window/DragExportPill.h"
#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/EditorTooltipHost.h"
#include "Editor/Window/MeasureHintPresenter.h"
#include "Editor/Window/EditorTitleBarActions.h"
#include "Editor/Window/EditorToolPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A hairline in the separator colour between the bars and the canvas.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        // Promises Qt that paintEvent covers the whole widget, so no background is drawn first. A
        // paintEvent that skipped pixels would leave stale content there.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::Colors::separator().current());
    }
};

// The place of a bar's controls. Its empty parts leave clicks to the bar.
QWidget* slot(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* layout = new QHBoxLayout(w);
    // With no margins or spacing of its own, the slot leaves the insets to the layout of the bar
    // around it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

} // namespace

// Members are initialised in the order the header declares them, so both bars must stay declared
// ahead of the slots that take them as parents. The model is held by reference and used again in
// the destructor, so it must outlive the view.
EditorView::EditorView(EditorViewModel& model, EditorOutputServices services, QWidget* parent)
    : QWidget(parent),
      m_vm(model),
      m_flows(new EditorOutputFlows(model, services, this)),
      m_topBar(new EditorBar(EditorBar::Role::top, this)),
      m_actionBar(new EditorBar(EditorBar::Role::action, this)),
      m_canvasArea(new EditorCanvasArea(model, this)),
      m_paletteSlot(slot(QStringLiteral("toolPalette"), m_topBar)),
      m_titleActionsSlot(slot(QStringLiteral("titleBarActions"), m_topBar)),
      m_actionSlot(slot(QStringLiteral("actionBar"), m_actionBar))
{
    m_palette = new EditorToolPalette(model, m_paletteSlot);
    m_palette->setStyleControlFactory(EditorStyleControls::factory(model));
    m_paletteSlot->layout()->addWidget(m_palette);
    m_titleActions = new EditorTitleBarActions(model, m_titleActionsSlot);
    m_titleActionsSlot->layout()->addWidget(m_titleActions);
    m_actionControls = new EditorActionBar(model, *m_flows, services, m_actionSlot);
    m_actionSlot->layout()->addWidget(m_actionControls);
    connect(this, &EditorView::copiedConfirmationChanged, m_actionControls, &EditorActionBar::setCopiedConfirmation);

    // The stretch takes the spare width, which holds the palette at the leading side and the title
    // actions at the trailing side. The fixed spacing after it still separates the two when the
    // stretch has shrunk to nothing.
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(int(EditorLayout::leadingInset), 0, int(EditorLayout::trailingInset), 0);
    top->setSpacing(8);
    top->addWidget(m_paletteSlot);
    top->addStretch(1);
    top->addSpacing(8);
    top->addWidget(m_titleActionsSlot);
    m_topBar->setFixedHeight(int(EditorLayout::topBarHeight));

    auto* action = new QHBoxLayout(m_actionBar);
    action->setContentsMargins(0, 0, 0, 0);
    action->addWidget(m_actionSlot, 1);
    m_actionBar->setFixedHeight(int(EditorLayout::actionBarHeight));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addWidget(new Divider(this));
    // Only the canvas area has a stretch factor and the bars have fixed heights, so a change of
    // window height goes to the canvas.
    column->addWidget(m_canvasArea, 1);
    column->addWidget(new Divider(this));
    column->addWidget(m_actionBar);

    // A click on an empty part of either bar clears the annotation selection (an empty one is
    // left alone, so nothing is announced).
    const auto clearSelection = [this] {
        if (!m_vm.selectedIDs().isEmpty())
            m_vm.setSelectedIDs({});
    };
    m_topBar->onEmptyClick = clearSelection;
    m_actionBar->onEmptyClick = clearSelection;
    // The window is looked up at the click, not here: the view is built first and EditorWindow
    // reparents it afterwards, so window() would still give another widget now.
    m_topBar->onDoubleClick = [this] {
        QWidget* w = window();
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
    };

    // The notice callback is copied into the lambda because the services parameter ends with the
    // constructor. When none was supplied, a refused drop passes silently.
    m_canvasArea->canvas().onDropRefused = [this, show = services.showNotice](const ToastContent& notice) {
        if (show)
            show(notice, window());
    };

    // The flows also ask for the window only when they need it, for the same reason as the double
    // click above.
    m_flows->window = [this] { return window(); };
    m_flows->closeWindow = [this] { window()->close(); };
    m_flows->confirmCopied = [this] { flashCopied(); };

    using Command = EditorShortcuts::Command;
    m_shortcuts = new EditorShortcuts(*this, model, [this](Command command) {
        switch (command) {
        case Command::undo:
            m_vm.undo();
            break;
        case Command::redo:
            m_vm.redo();
            break;
        case Command::save:
            m_flows->performSave();
            break;
        case Command::saveAs:
            m_flows->saveAs();
            break;
        case Command::copy:
            m_flows->copyImageAndConfirm(false);
            break;
        }
    });

    // The hooks live on the model, not on this view, so they hold a guarded pointer that turns
    // null once the flows are destroyed. A call after that does nothing.
    QPointer<EditorOutputFlows> flows(m_flows);
    m_vm.requestSaveAs = [flows] {
        if (flows)
            flows->saveAs();
    };
    m_vm.requestDone = [flows] {
        if (flows)
            flows->commitDone();
    };
    // Reports false when the flows are gone, so the caller can tell that no commit took place.
    m_vm.requestExternalCommit = [flows](bool copy) { return flows && flows->externalCommit(copy); };

    m_dragExportPill = new DragExportPill(model, m_actionBar);
    m_measureHint = new MeasureHintPresenter(model, *m_canvasArea, this);
    // Over everything else, so every control's bubble draws above the bars and the canvas.
    m_tooltipHost = new EditorTooltipHost(EditorTooltipController::shared(), this);
    m_tooltipHost->addBar(m_topBar);
    m_tooltipHost->addBar(m_actionBar);
}

EditorView::~EditorView()
{
    // The flows are a child of this view and are deleted only after this body, so the hooks are
    // gone before their target is. Each hook holds a single target: a second view on the same
    // model would replace these, and destroying either view would clear them.
    m_vm.requestSaveAs = nullptr;
    m_vm.requestDone = nullptr;
    m_vm.requestExternalCommit = nullptr;
}

// Defined here because the header only forward-declares the canvas area.
AnnotationCanvasView& EditorView::canvas() const { return m_canvasArea->canvas(); }

void EditorView::flashCopied()
{
    // Each copy gets its own number, so a timer can tell whether a newer copy has restarted the
    // wait. With copies at 0 and 1000 ms, the timer firing at 1400 ms holds 1 while the counter is
    // 2 and returns; the one at 2400 ms matches and ends the confirmation. Listeners hear one true
    // and one false.
    const int generation = ++m_flashGeneration;
    if (!m_copiedConfirmation) {
        m_copiedConfirmation = true;
        emit copiedConfirmationChanged(true);
    }
    // Passing this as the context drops the pending timer call if the view is destroyed first.
    QTimer::singleShot(copiedConfirmationMs, this, [this, generation] {
        if (generation != m_flashGeneration || !m_copiedConfirmation)
            return;
        m_copiedConfirmation = false;
        emit copiedConfirmationChanged(false);
    });
}

void EditorView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Light or dark follows the palette; every part paints with the theme's colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The search is recursive, so widgets nested inside bars and slots are repainted as well
        // as direct children.
        for (QWidget* w : findChildren<QWidget*>())
            w->update();
        update();
    }
}
