/*
 * Shows one capture as a thumbnail with a caption, and turns pointer input over it into hover
 * layers, a click or a file drag. Pointer moves and leaves go through pointerAt, which acts only
 * when the thumbnail's edge is crossed, then switches the layers through setHovering and emits
 * hoverChanged. A left press is remembered until it becomes a drag or is released. Button clicks
 * and the thumbnail click are passed to the actions object, which also holds the entry that
 * painting reads.
 */
#include "History/Strip/HistoryCardView.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Platform/FutureWatch.h"
#include "History/Strip/HistoryCardButtons.h"
#include "QuickAccess/Cards/CardDragMimeData.h"
#include "QuickAccess/Cards/CardMaterial.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "Utilities/RelativeDateText.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor openTint(0x34, 0xC7, 0x59);
const QColor deleteTint(0xFF, 0x45, 0x3A);
constexpr double thumbnailRadius = 14;

QColor white(double alpha)
{
    QColor c = Qt::white;
    c.setAlphaF(float(alpha));
    return c;
}

// The action bar's capsule of material behind its buttons.
class ActionBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1-wide pen straddles its path, so the half-unit inset keeps the whole outline inside
        // the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(CardMaterial::overDesktop(false));
        painter.setPen(QPen(white(0.14), 1));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

} // namespace

// The context is kept by reference and must outlive the card; its actions pointer is dereferenced
// here and cannot be null. The context's functions may be empty, and each has a fallback.
HistoryCardView::HistoryCardView(const HistoryEntry& entry, Context& context, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_context(context), m_actions(entry, *context.actions, std::move(dismiss), this)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());

    m_actionBar = new ActionBar(this);
    auto* row = new QHBoxLayout(m_actionBar);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(5);
    m_restore = new HistoryPillButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Restore"), m_actionBar);
    m_restore->setToolTip(QStringLiteral("Show again as a floating preview"));
    connect(m_restore, &QAbstractButton::clicked, this, [this] { m_actions.restore(); });
    row->addWidget(m_restore);
    const QColor accent = Theme::Colors::accent().current();
    // The helper's reference captures are used only during the constructor; the click handler
    // copies the method pointer, since it runs later.
    auto circle = [&](std::function<QString()> symbol, const QString& help, void (HistoryCardActions::*action)()) {
        auto* button = new HistoryCircleButton(std::move(symbol), 11, accent, m_actionBar);
        button->setToolTip(help);
        connect(button, &QAbstractButton::clicked, this, [this, action] { (m_actions.*action)(); });
        row->addWidget(button);
        return button;
    };
    circle([] { return QStringLiteral("doc.on.doc"); }, QStringLiteral("Copy"), &HistoryCardActions::copy);
    circle([] { return QStringLiteral("pencil.tip.crop.circle"); }, QStringLiteral("Edit"), &HistoryCardActions::edit);
    m_save = circle([this] { return m_actions.isSaved() ? QStringLiteral("checkmark.circle") : QStringLiteral("square.and.arrow.down"); },
                    QStringLiteral("Save"), &HistoryCardActions::save);
    circle([] { return QStringLiteral("pin"); }, QStringLiteral("Pin to screen"), &HistoryCardActions::pin);
    m_actionBar->adjustSize();

    m_delete = new HistoryCircleButton([] { return QStringLiteral("trash"); }, 10, deleteTint, this);
    m_delete->setToolTip(QStringLiteral("Delete from history"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_actions.deleteEntry(); });
    layoutControls();
    // Needs the bar and the delete disc to exist, and hides them before the card is first shown.
    setHovering(false);
}

QSize HistoryCardView::sizeHint() const
{
    return {cardWidth, thumbnailHeight + captionGap + QFontMetrics(Theme::Typography::caption()).height()};
}

QString HistoryCardView::caption() const
{
    return RelativeDateText::named(entry().date, m_context.now ? m_context.now() : QDateTime::currentDateTime());
}

void HistoryCardView::setEntry(const HistoryEntry& entry)
{
    m_actions.setEntry(entry);
    // The same hover value again: this repaints and, on a hovered card, refreshes the save tooltip
    // for the new entry, without emitting hoverChanged.
    setHovering(m_hovering);
}

void HistoryCardView::layoutControls()
{
    const QSize bar = m_actionBar->sizeHint();
    // Centred, 8 above the thumbnail's bottom edge: a bar of 180 by 36 goes to x = (232 - 180) / 2
    // = 26, y = 146 - 8 - 36 = 102. The delete disc sits at x = 232 - 8 - 24 = 200.
    m_actionBar->setGeometry((cardWidth - bar.width()) / 2, thumbnailHeight - 8 - bar.height(), bar.width(), bar.height());
    m_delete->move(cardWidth - cornerInset - HistoryCircleButton::diameter, cornerInset);
}

void HistoryCardView::setHovering(bool hovering)
{
    m_hovering = hovering;
    // A re-synchronisation says where the pointer is: the first move off the card lets go.
    m_insideThumbnail = hovering;
    m_actionBar->setVisible(hovering);
    m_delete->setVisible(hovering);
    if (hovering)
        m_save->setToolTip(m_actions.isSaved() ? QStringLiteral("Saved \u2014 show in folder") : QStringLiteral("Save"));
    update();
}

void HistoryCardView::pointerAt(QPoint point)
{
    const bool inside = thumbnailRect().contains(point);
    if (inside == m_insideThumbnail)
        return;
    m_insideThumbnail = inside;
    setHovering(inside);
    emit hoverChanged(entry().id, inside);
}

void HistoryCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF block = thumbnailRect();
    QPainterPath shape;
    shape.addRoundedRect(block, thumbnailRadius, thumbnailRadius);

    // The clip rounds the picture and the shade. The restore further down drops it again, or the
    // caption below the block would be cut away entirely.
    painter.save();
    painter.setClipPath(shape);
    const QImage thumb = m_context.thumbnail ? m_context.thumbnail(entry()) : QImage();
    if (thumb.isNull()) {
        painter.fillRect(block, Theme::Colors::surfaceRaised().current());
    } else {
        // Fills the block, its aspect kept; the overflow is cut off.
        painter.drawImage(block, thumb, ImageExtensions::fillSource(QSizeF(thumb.size()), block.size()));
    }
    if (m_hovering) {
        QLinearGradient shade(block.topLeft(), block.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 31));
        shade.setColorAt(1, QColor(0, 0, 0, 140));
        painter.fillRect(block, shade);
    }
    painter.restore();

    const bool open = m_context.isOpen && m_context.isOpen(entry().id);
    painter.setBrush(Qt::NoBrush);
    if (open) {
        QColor border = openTint;
        border.setAlphaF(0.85f);
        painter.setPen(QPen(border, 2));
        // Inset by half the pen's width so the 2-wide border stays within the block; the radius
        // shrinks by the same 1 to keep the corners concentric.
        painter.drawRoundedRect(block.adjusted(1, 1, -1, -1), thumbnailRadius - 1, thumbnailRadius - 1);
    } else {
        painter.setPen(QPen(white(0.14), 1));
        painter.drawRoundedRect(block.adjusted(0.5, 0.5, -0.5, -0.5), thumbnailRadius, thumbnailRadius);
    }

    if (open) {
        QFont font = Theme::Typography::caption();
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QString text = QStringLiteral("Open");
        // Left padding 8, dot 6, gap 4, text, right padding 8: a text 30 wide makes a badge 56
        // wide. The dot's centre at 8 + 3 and the text's start at 18 follow from the same sums.
        const QRectF badge(cornerInset, cornerInset, 8 + 6 + 4 + metrics.horizontalAdvance(text) + 8, metrics.height() + 8);
        CardShadow::draw(painter, badge, badge.height() / 2, Theme::Shadow::soft());
        painter.setBrush(CardMaterial::overDesktop(false));
        QColor rim = openTint;
        rim.setAlphaF(0.45f);
        painter.setPen(QPen(rim, 1));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(openTint);
        painter.drawEllipse(QPointF(badge.left() + 8 + 3, badge.center().y()), 3, 3);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(badge.left() + 8 + 6 + 4, badge.top(), badge.width(), badge.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    painter.setFont(Theme::Typography::caption());
    painter.setPen(white(0.65));
    const QRectF captionRect(0, thumbnailHeight + captionGap, cardWidth, height() - thumbnailHeight - captionGap);
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(Theme::Typography::caption()).elidedText(caption(), Qt::ElideRight, cardWidth));
}

void HistoryCardView::mousePressEvent(QMouseEvent* event)
{
    // A press on the caption or with another button records no start point, and so begins neither
    // a click nor a drag.
    if (event->button() == Qt::LeftButton && thumbnailRect().contains(event->position().toPoint()))
        m_pressAt = event->position().toPoint();
    event->accept();
}

void HistoryCardView::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event->position().toPoint());
    if (m_pressAt && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag begins, so later moves do not start it again and the release is
        // not taken for a click.
        m_pressAt.reset();
        beginDrag();
    }
}

void HistoryCardView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressAt && event->button() == Qt::LeftButton && thumbnailRect().contains(event->position().toPoint());
    m_pressAt.reset();
    if (click)
        m_actions.open();
}

void HistoryCardView::leaveEvent(QEvent* event)
{
    // A point outside the thumbnail's rectangle, so the card lets go of its hover even if no move
    // outside was seen.
    pointerAt(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

void HistoryCardView::beginDrag()
{
    // One file at a time: a second drag gesture while the first file is still being made is
    // ignored.
    if (m_makingDragFile)
        return;
    // The file is made off the main thread; the drag starts once it is there, while the button
    // is still down.
    m_makingDragFile = true;
    Platform::whenFinishedOrNow<std::optional<QString>>(
        m_actions.dragFile(), this, [this](const std::optional<std::optional<QString>>& file) {
            m_makingDragFile = false;
            const bool held = m_context.buttonHeld ? m_context.buttonHeld() : bool(QGuiApplication::mouseButtons() & Qt::LeftButton);
            // Both levels of the optional must hold a value, and the button must still be down, or
            // the drag would begin after the user had let go.
            if (file && *file && held)
                runDrag(**file);
        });
}

void HistoryCardView::runDrag(const QString& file)
{
    // Owned by the application: the strip may close, or this card go, while the drag runs.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(new CardDragMimeData(file, EncodedImage()));
    const QImage thumb = m_context.thumbnail ? m_context.thumbnail(entry()) : QImage();
    // Fits within 116 by 73 with the aspect kept: a 1600 by 900 thumbnail becomes 116 by 65.
    if (!thumb.isNull())
        drag->setPixmap(QPixmap::fromImage(thumb.scaled(cardWidth / 2, thumbnailHeight / 2, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation)));
    if (m_context.runDrag) {
        m_context.runDrag(*drag);
        // Qt disposes of a drag it ran through exec, as below; one given to the context's runner
        // is released here after the runner returns.
        drag->deleteLater();
    } else {
        // Copy is the only action offered, so a drop target is not invited to move the file.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
}
