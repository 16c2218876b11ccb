#include "Editor/Window/EditorInfoPopover.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Toasts/ToastTextLines.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 128;
constexpr int padding = 16;
constexpr int valueWidth = EditorInfoPopover::popoverWidth - 2 * padding - labelWidth - 12;

// At most two lines of the value's width. Too long a text is shortened at its end, or in the
// middle, keeping as much of both ends as the two lines hold (a file name keeps its time).
QStringList valueLines(const QString& text, const QFont& font, Qt::TextElideMode mode)
{
    const QStringList whole = wrappedTextLines(text, font, valueWidth);
    if (whole.size() <= 2)
        return whole;
    if (mode != Qt::ElideMiddle)
        return toastTextLines(text, font, valueWidth, 2, mode);
    const auto kept = [&](qsizetype n) {
        return text.left(n - n / 2) + QChar(0x2026) + text.right(n / 2);
    };
    qsizetype fits = 0, over = text.size();
    while (over - fits > 1) {
        const qsizetype n = (fits + over) / 2;
        (wrappedTextLines(kept(n), font, valueWidth).size() <= 2 ? fits : over) = n;
    }
    return wrappedTextLines(kept(fits), font, valueWidth);
}

} // namespace

EditorInfoPopover::EditorInfoPopover(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("imageInfo"));
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
}

void EditorInfoPopover::setInfo(const EditorImageInfo& info)
{
    struct Row {
        QString label;
        std::optional<QString> value;
        Qt::TextElideMode mode = Qt::ElideRight;
        bool dividerBefore = false;
    };
    const QList<Row> rows{
        {QStringLiteral("File Name"), info.fileName, Qt::ElideMiddle},
        {QStringLiteral("Document Type"), info.documentType},
        {QStringLiteral("File Size"), info.fileSize},
        {QStringLiteral("Creation Date"), info.creationDate},
        {QStringLiteral("Modification Date"), info.modificationDate},
        {QStringLiteral("Image Size"), info.imageSize, Qt::ElideRight, true},
        {QStringLiteral("Image DPI"), info.imageDPI},
        {QStringLiteral("Color Model"), info.colorModel},
        {QStringLiteral("Color Profile"), info.colorProfile},
    };
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    const auto colour = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    for (const Row& row : rows) {
        if (row.dividerBefore) {
            auto* divider = new QWidget(this);
            divider->setFixedHeight(17);
            divider->setObjectName(QStringLiteral("divider"));
            column->addWidget(divider);
        }
        if (!row.value)
            continue;
        m_rows.append({row.label, *row.value});
        auto* line = new QWidget(this);
        line->setMinimumHeight(26);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(12);
        auto* label = new QLabel(row.label, line);
        label->setFont(Theme::Typography::caption());
        colour(label, Theme::Colors::textSecondary().current());
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Broken into its lines here: the label's own wrapping would lose the second line.
        auto* value = new QLabel(valueLines(*row.value, Theme::Typography::body(), row.mode).join(QLatin1Char('\n')), line);
        value->setObjectName(QStringLiteral("value"));
        value->setFont(Theme::Typography::body());
        colour(value, Theme::Colors::textPrimary().current());
        value->setFixedWidth(valueWidth);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(label);
        h->addStretch(1);
        h->addWidget(value);
        column->addWidget(line);
    }
    adjustSize();
}

void EditorInfoPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Square and opaque: without a compositor a popup cannot have see-through corners.
    painter.fillRect(rect(), Theme::Colors::surfaceRaised().current());
    painter.setPen(QPen(Theme::Colors::separator().current(), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (const QWidget* divider = findChild<QWidget*>(QStringLiteral("divider"))) {
        const int y = divider->geometry().center().y();
        painter.setPen(QPen(Theme::Colors::separator().current(), 1));
        painter.drawLine(QPointF(padding, y + 0.5), QPointF(popoverWidth - padding, y + 0.5));
    }
}

void EditorInfoPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}
