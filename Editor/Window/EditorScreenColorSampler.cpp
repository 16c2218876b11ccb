/*
 * Freezes one screen as an image, covers that screen with a frameless window painting it, and
 * reads the colour from the image instead of the live screen. pick creates the window, a mouse
 * press or Escape ends it through finish, and closeEvent answers for a window closed in some other
 * way.
 */
#include "Editor/Window/EditorScreenColorSampler.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

EditorScreenColorSampler::EditorScreenColorSampler(QImage still, QRect area, std::function<void(std::optional<QColor>)> done,
                                                   QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint),
      m_still(std::move(still)), m_done(std::move(done))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    setGeometry(area);
}

void EditorScreenColorSampler::pick(QWidget* context, std::function<void(std::optional<QColor>)> done)
{
    QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        done(std::nullopt);
        return;
    }
    const QRect area = screen->geometry();
    // The grab comes before the sampler is shown, otherwise the sampler itself would be in the
    // picture.
    const QImage still = screen->grabWindow(0).toImage();
    if (still.isNull()) {
        done(std::nullopt);
        return;
    }
    auto* sampler = new EditorScreenColorSampler(still, area, std::move(done), context); // deletes itself on close
    sampler->show();
    sampler->activateWindow();
    // A window that bypasses the window manager may not be given keyboard focus, so the grab is
    // what brings Escape here.
    sampler->grabKeyboard();
}

void EditorScreenColorSampler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_still);
}

void EditorScreenColorSampler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        finish(std::nullopt);
        return;
    }
    const QPointF at = event->position();
    // The still can have more pixels than the window has units. With a still 3840 wide on a window
    // 1920 wide, a click at x 100.5 reads pixel 201. The lower bound of 1 avoids dividing by zero.
    const QPoint pixel(int(at.x() * m_still.width() / std::max(1, width())), int(at.y() * m_still.height() / std::max(1, height())));
    finish(m_still.rect().contains(pixel) ? std::optional<QColor>(m_still.pixelColor(pixel)) : std::nullopt);
}

void EditorScreenColorSampler::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        finish(std::nullopt);
}

void EditorScreenColorSampler::closeEvent(QCloseEvent* event)
{
    if (m_done)
        std::exchange(m_done, nullptr)(std::nullopt);
    QWidget::closeEvent(event);
}

void EditorScreenColorSampler::finish(std::optional<QColor> color)
{
    releaseKeyboard();
    // The callback is taken out of m_done before it runs, so the closeEvent that close() triggers
    // finds it empty and doesn't report a second time.
    if (m_done)
        std::exchange(m_done, nullptr)(color);
    close();
}
