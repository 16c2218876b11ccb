#include "App/AppHomeWindow.h"

#include "App/AppMenuBar.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "DesignSystem/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextEdit>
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
    auto* menus = new AppMenuBar(GlobalHotkeyManager::shared(), this);
    setMenuBar(menus);
    // Ctrl+W closes it, as it closes the windows of the desktop; in the Morvex menu above Quit.
    auto* closeWindow = new QAction(QStringLiteral("Close Window"), this);
    closeWindow->setObjectName(QStringLiteral("closeWindow"));
    closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    QMenu& application = menus->applicationMenu();
    const QList<QAction*> items = application.actions();
    application.insertAction(items.isEmpty() ? nullptr : items.back(), closeWindow);
    addAction(closeWindow);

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

void AppHomeWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc reaches the window only when nothing under the focus took it (a recording shortcut
    // capsule takes it); a text field lets it through, and Esc there must not lose the window.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !editing) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void AppHomeWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}
