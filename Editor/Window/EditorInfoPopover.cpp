/*
 * Builds the popover's rows from a record and paints the frame and divider around them. setInfo()
 * throws the old rows away and makes new ones, each with a label and an InfoValue, which measures
 * its text off screen with lineCount() and cuts it until it fits. The measuring and the showing
 * must share font, width, margin and wrap option, or a text judged to fit could be clipped. Hiding
 * the popover ends in closed().
 */
#include "Editor/Window/EditorInfoPopover.h"

#include "DesignSystem/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int labelWidth = 128;
constexpr int padding = 16;
// 340 - 2 * 16 - 128 - 12 = 168 points; the 12 is the spacing of the row's layout in setInfo().
constexpr int valueWidth = EditorInfoPopover::popoverWidth - 2 * padding - labelWidth - 12;
constexpr int maxLines = 2;

QTextOption valueOption()
{
    QTextOption option(Qt::AlignRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The lines `text` takes at the value's width, laid out as the value lays it out.
int lineCount(const QString& text, const QFont& font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setDefaultTextOption(valueOption());
    document.setPlainText(text);
    document.setTextWidth(valueWidth);
    // QTextDocument lays out lazily; asking for the size forces it, so that the blocks below have
    // their line counts.
    document.size(); // laid out
    int lines = 0;
    // A text with line breaks has one block per paragraph, so the lines of all blocks are summed.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 1;
    return lines;
}

// One value: whole in at most two lines that wrap softly (a copy is one line of text), or
// shortened at its end or in its middle with an ellipsis, keeping as much of both ends as the
// two lines hold (a file name keeps its time). Selectable; what is copied is the real text,
// the part the ellipsis stands for included.
class InfoValue : public QTextEdit {
public:
    InfoValue(const QString& text, Qt::TextElideMode mode, const QFont& font, const QColor& colour, QWidget* parent)
        : QTextEdit(parent), m_text(text)
    {
        setObjectName(QStringLiteral("value"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        setFont(font);
        QPalette p = palette();
        p.setColor(QPalette::Text, colour);
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        document()->setDefaultTextOption(valueOption());
        // Finds the cut before the text is set, since shown() depends on m_left and m_right.
        shorten(mode, font);
        setPlainText(shown());
        setFixedWidth(valueWidth);
        document()->setTextWidth(valueWidth);
        // With the scroll bars off, the height has to hold the whole laid-out text; it is rounded
        // up so that the last line is not cut. The width must be set first, because the wrapping
        // decides the height.
        setFixedHeight(int(std::ceil(document()->size().height())));
    }

    // What the value shows: the whole text, or its two ends around an ellipsis.
    QString shown() const
    {
        // The two ends cover the text, so there is nothing to leave out and no ellipsis is added.
        if (m_left + m_right >= m_text.size())
            return m_text;
        return m_text.left(m_left) + QChar(0x2026) + m_text.right(m_right);
    }

protected:
    // Copying and dragging take their data from here. The selection's positions count characters
    // of the shown text, so both are mapped to m_text; plain text alone is offered.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto* data = new QMimeData;
        data->setText(m_text.mid(real(cursor.selectionStart()), real(cursor.selectionEnd()) - real(cursor.selectionStart())));
        return data;
    }

private:
    // Keeps as much as fits in two lines.
    void shorten(Qt::TextElideMode mode, const QFont& font)
    {
        // Starts as the whole text, which stays in force when it already fits.
        m_left = m_text.size();
        m_right = 0;
        if (lineCount(m_text, font) <= maxLines)
            return;
        // Shares n kept characters between the ends: in the middle mode n = 5 gives 3 on the left
        // and 2 on the right, otherwise all 5 stay on the left.
        const auto split = [&](qsizetype n) {
            m_left = mode == Qt::ElideMiddle ? n - n / 2 : n;
            m_right = mode == Qt::ElideMiddle ? n / 2 : 0;
        };
        // Binary search for the largest n that fits. `fits` is taken to fit, being the bare
        // ellipsis at 0, and `over` is known not to; the gap halves until they are neighbours. For
        // 100 characters the first try is 50, then 75 or 25.
        qsizetype fits = 0, over = m_text.size();
        while (over - fits > 1) {
            const qsizetype n = (fits + over) / 2;
            split(n);
            (lineCount(shown(), font) <= maxLines ? fits : over) = n;
        }
        // The last try may have been one that did not fit, so the best one is set again.
        split(fits);
    }

    // A position in what is shown, as a position in the real text: past the ellipsis counts
    // the part it stands for.
    qsizetype real(qsizetype shownPosition) const
    {
        if (shownPosition <= m_left || m_left + m_right >= m_text.size())
            return std::min(shownPosition, m_text.size());
        // The 1 is the ellipsis itself. With 100 characters and 30 kept at each end, position 30
        // stays 30, 31 becomes 70 and 61 becomes 100; selecting just the ellipsis therefore copies
        // the 40 hidden characters.
        return m_text.size() - m_right + (shownPosition - m_left - 1);
    }

    QString m_text;
    qsizetype m_left = 0;
    qsizetype m_right = 0;
};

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
    // The order here is the order on screen. The file name is cut in its middle, so that its
    // ending stays visible; the other values are cut at their end.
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
    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting at
    // once, not later, also keeps paintEvent() from finding the previous divider by name.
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
        // Handled before the check for a value, so the divider does not depend on its row being
        // shown.
        if (row.dividerBefore) {
            auto* divider = new QWidget(this);
            divider->setFixedHeight(17);
            divider->setObjectName(QStringLiteral("divider"));
            column->addWidget(divider);
        }
        if (!row.value)
            continue;
        // Keeps the full text, even where the value on screen is shortened.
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
        auto* value = new InfoValue(*row.value, row.mode, Theme::Typography::body(), Theme::Colors::textPrimary().current(), line);
        h->addWidget(label);
        h->addStretch(1);
        h->addWidget(value);
        column->addWidget(line);
    }
    // Rows may have come or gone and values may wrap differently, so the height is fitted again;
    // the width is fixed.
    adjustSize();
}

void EditorInfoPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Square and opaque: without a compositor a popup cannot have see-through corners.
    painter.fillRect(rect(), Theme::Colors::surfaceRaised().current());
    painter.setPen(QPen(Theme::Colors::separator().current(), 1));
    // The half-point inset centres the 1-wide pen on the pixels, which keeps the frame sharp and
    // inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The divider widget only reserves 17 points of height; its line is drawn here, across the
    // popover between the paddings.
    if (const QWidget* divider = findChild<QWidget*>(QStringLiteral("divider"))) {
        const int y = divider->geometry().center().y();
        painter.setPen(QPen(Theme::Colors::separator().current(), 1));
        painter.drawLine(QPointF(padding, y + 0.5), QPointF(popoverWidth - padding, y + 0.5));
    }
}

void EditorInfoPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent from the hide event, so that a click elsewhere and a call to close() are reported
    // alike.
    emit closed();
}
