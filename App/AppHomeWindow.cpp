#include "App/AppHomeWindow.h"

#include "App/AppMenuBar.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "DesignSystem/Theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The window's content, drawn on the canvas colour of the current appearance.
class CanvasView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::Colors::canvas().current());
    }
};

} // namespace

AppHomeWindow::AppHomeWindow(QWidget* page) : m_titleStrip(new QWidget), m_page(page)
{
    setWindowTitle(QStringLiteral("Morvex Settings"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setMenuBar(new AppMenuBar(GlobalHotkeyManager::shared(), this));

    auto* content = new CanvasView(this);
    content->setFixedSize(contentWidth, titleStripHeight + pageHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_page, 1);
    m_titleStrip->setParent(content);
    m_titleStrip->setGeometry(0, 0, contentWidth, titleStripHeight);
    auto* strip = new QHBoxLayout(m_titleStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addStretch();
    m_titleStrip->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the page under it
    m_titleStrip->raise();
    setCentralWidget(content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void AppHomeWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit moved();
}

void AppHomeWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}
