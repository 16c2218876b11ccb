/*
 * Turns a click into a shareable file: the edit is flattened on the calling thread, written on a
 * pool thread, and passed to the picker back on the application's thread. The busy state spans the
 * whole write and also serves as the guard against a second one.
 */
#include "Editor/Window/EditorShareButton.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorControlTooltip.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

EditorShareButton::EditorShareButton(EditorViewModel& model, EditorOutputServices services, QWidget* parent)
    : EditorLabelButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), parent),
      m_vm(model),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("share"));
    setEditorControlTooltip(*this, QStringLiteral("Share"));
    connect(this, &QAbstractButton::clicked, this, &EditorShareButton::present);
}

void EditorShareButton::present()
{
    if (isPreparing() || !m_services.writeTempImage)
        return;
    // When flattening yields nothing, the base image is shared instead.
    const QImage image = m_vm.flattened().value_or(m_vm.baseImage());
    const QDateTime date = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    setBusy(true);
    // Continued on the application, not on this object: the button may be gone by then.
    QPointer<EditorShareButton> self(this);
    // The task holds its own copies of the writer, image and date, so it never touches the button
    // from the pool thread.
    QtConcurrent::run(QThreadPool::globalInstance(), [write = m_services.writeTempImage, image, date] {
        return write(image, date);
    }).then(qApp, [self](const std::optional<QString>& file) {
        if (!self)
            return;
        self->setBusy(false);
        // A hidden button is no anchor for a menu, so the written file is then not offered.
        if (!file || !self->m_services.sharePicker || !self->isVisible())
            return;
        self->m_services.sharePicker->present(*file, *self);
    });
}
