#include "Settings/Pages/SettingsForm.h"

#include "Settings/Pages/FormSection.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent), m_column(new QWidget), m_sections(new QVBoxLayout(m_column))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    m_sections->setContentsMargins(sideMargin, 10, sideMargin, 16);
    m_sections->setSpacing(22);
    m_sections->addStretch(1);
    setWidget(m_column); // the area owns the column
    // A slim bar on the canvas, as the rest of the window draws.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 10px; background: transparent; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 136, 0.45); border-radius: 4px; min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // Once the column has moved: the window system sends no Enter or Leave for content that
    // moves under a pointer at rest, so hover frames and captions would stay where they were.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { QTimer::singleShot(0, this, &SettingsForm::followPointer); });
}

void SettingsForm::followPointer()
{
    QWindow* window = this->window()->windowHandle();
    // A drag (of the bar's handle, say) keeps its own receiver.
    if (!window || !window->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint pointer = QCursor::pos(window->screen());
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(pointer)))
        return;
    // A move where the pointer already is: the window hands it to the control now under it,
    // with the Leave and Enter that go with the change.
    QMouseEvent moved(QEvent::MouseMove, window->mapFromGlobal(QPointF(pointer)), QPointF(pointer), Qt::NoButton, Qt::NoButton,
                      QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &moved);
}

FormSection* SettingsForm::addSection(const QString& header, const QString& footer)
{
    auto* section = new FormSection(header, footer, m_column);
    m_sections->insertWidget(m_sections->count() - 1, section);
    return section;
}
