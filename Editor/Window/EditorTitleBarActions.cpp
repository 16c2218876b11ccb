/*
 * Builds two button pairs that occupy the same trailing spot and swaps them according to whether
 * the crop tool is current. The constructor makes both pairs, wires the clicks and ends with a
 * first refresh; after that the model's tool and crop-rectangle signals drive refresh, which sets
 * visibility and enabling and lays the pairs out again. A click only changes the model or calls
 * one of its request callbacks, and the display follows from the signals.
 */
#include "Editor/Window/EditorTitleBarActions.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorActionButton.h"
#include "Editor/Window/EditorControlTooltip.h"

#include <QHBoxLayout>
#include <QKeySequence>

namespace {

constexpr int padding = 8;

// The two buttons come back through the reference parameters, so one call fills a holder member
// and both button members. The buttons belong to the holder and the holder to the parent, so
// nothing here needs deleting by hand.
QWidget* pair(QWidget* parent, EditorActionButton*& plain, const QString& plainTitle, EditorActionButton*& prominent,
              const QString& prominentTitle)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    plain = new EditorActionButton(plainTitle, false, holder);
    prominent = new EditorActionButton(prominentTitle, true, holder);
    row->addWidget(plain, 0, Qt::AlignVCenter);
    row->addWidget(prominent, 0, Qt::AlignVCenter);
    return holder;
}

QString keys(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace

EditorTitleBarActions::EditorTitleBarActions(EditorViewModel& model, QWidget* parent) : QWidget(parent), m_vm(model)
{
    setObjectName(QStringLiteral("titleBarActions"));
    m_ordinary = pair(this, m_saveAs, QStringLiteral("Save as\u2026"), m_done, QStringLiteral("Done"));
    m_cropping = pair(this, m_cancel, QStringLiteral("Cancel"), m_crop, QStringLiteral("Crop"));
    setEditorControlTooltip(*m_saveAs, QStringLiteral("Save as\u2026"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    setEditorControlTooltip(*m_done, QStringLiteral("Done"), keys(Qt::CTRL | Qt::Key_C));
    setEditorControlTooltip(*m_cancel, QStringLiteral("Cancel crop"), QStringLiteral("Esc"));
    setEditorControlTooltip(*m_crop, QStringLiteral("Crop to selection"), keys(QKeyCombination(Qt::Key_Return)));

    connect(m_saveAs, &QAbstractButton::clicked, this, [this] {
        // The callback may be unset, in which case the click does nothing.
        if (m_vm.requestSaveAs)
            m_vm.requestSaveAs();
    });
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        if (m_vm.requestDone)
            m_vm.requestDone();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // Cancelling discards the pending rectangle as well as leaving the tool, so it does not
        // come back with the next crop.
        m_vm.setCropRect(std::nullopt);
        m_vm.setTool(EditorTool::select);
    });
    connect(m_crop, &QAbstractButton::clicked, this, [this] { m_vm.applyPendingCrop(); });

    connect(&m_vm, &EditorViewModel::toolChanged, this, &EditorTitleBarActions::refresh);
    connect(&m_vm, &EditorViewModel::cropRectChanged, this, &EditorTitleBarActions::refresh);
    setFixedHeight(40);
    refresh();
}

QSize EditorTitleBarActions::sizeHint() const
{
    // Takes the wider pair whichever is showing: pairs of 150 and 120 give 150 + 2 * 8 = 166 while
    // cropping or not.
    const int w = std::max(m_ordinary->sizeHint().width(), m_cropping->sizeHint().width());
    return {w + 2 * padding, 40};
}

void EditorTitleBarActions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void EditorTitleBarActions::layOut()
{
    // Both pairs hug the trailing edge.
    for (QWidget* w : {m_ordinary, m_cropping}) {
        // No layout manages the holders, so they are placed by hand: in a width of 200 a holder of
        // 120 starts at 200 - 8 - 120 = 72.
        const QSize s = w->sizeHint();
        w->setGeometry(width() - padding - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void EditorTitleBarActions::refresh()
{
    const bool cropping = m_vm.tool() == EditorTool::crop;
    m_ordinary->setVisible(!cropping);
    m_cropping->setVisible(cropping);
    m_crop->setEnabled(m_vm.cropRect().has_value());
    layOut();
}
