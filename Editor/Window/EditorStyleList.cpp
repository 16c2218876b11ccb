/*
 * Stacks the rows of a popover and ties the model's style preview to the time the list is visible
 * and under the pointer.
 */
#include "Editor/Window/EditorStyleList.h"

#include "Editor/EditorViewModel.h"

#include <QVBoxLayout>

EditorStyleList::EditorStyleList(EditorViewModel& vm, int width, QWidget* parent)
    : QWidget(parent), m_vm(vm), m_rows(new QVBoxLayout(this))
{
    setFixedWidth(width);
    setCursor(Qt::ArrowCursor);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(2);
}

void EditorStyleList::addRow(QWidget* row) { m_rows->addWidget(row); }

void EditorStyleList::setSpacing(int spacing) { m_rows->setSpacing(spacing); }

void EditorStyleList::setInset(int inset) { m_rows->setContentsMargins(inset, inset, inset, inset); }

void EditorStyleList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Begun on showing as well, so a preview already runs before the pointer first reaches the
    // list.
    m_vm.beginStylePreview();
}

void EditorStyleList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_vm.revertStylePreview();
}

void EditorStyleList::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_vm.beginStylePreview();
}

void EditorStyleList::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Moving from row to row stays inside the list and brings no leave event here, so one preview
    // spans all rows.
    m_vm.revertStylePreview();
}
