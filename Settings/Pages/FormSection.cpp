/*
 * Stacks a header, the row surface and a footer in one column. The surface paints its own outline
 * and hairlines, working them out from its child widgets at each paint, so rows can be hidden or
 * shown without any bookkeeping here. Footers go to the end of the column, which is why the
 * surface has to be added before one is made.
 */
#include "Settings/Pages/FormSection.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/OutlinedSurface.h"
#include "DesignSystem/Theme.h"
#include "Settings/Pages/FormText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The rows' surface: rounded, outlined, a hairline between every two visible rows.
class RowBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool dark = Appearance::isDark();
        const QColor separator = Theme::Colors::separator().resolved(dark);
        OutlinedSurface::draw(painter, rect(), 9.5, dark);
        const QWidget* previous = nullptr;
        // The children include the layout, which the cast turns into null and the loop skips.
        // Lines follow child order, which matches the order in which rows were added.
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (!row || row->isHidden())
                continue;
            // A row that explains the one above it hangs on to it without a line.
            if (previous && !row->property(FormSection::attachedProperty).toBool())
                painter.fillRect(QRect(FormSection::textInset, row->y(), width() - 2 * FormSection::textInset, 1), separator);
            // Only shown rows count as previous. With rows A, hidden B and C, a single line is
            // drawn at the top of C, and none above A.
            previous = row;
        }
    }
};

// Header and footer text start where the rows' text does.
QLayout* inset(QWidget* label)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(FormSection::textInset, 0, FormSection::textInset, 0);
    row->addWidget(label);
    return row;
}

} // namespace

// m_rows is installed on m_box, so m_box has to stay declared before it in the class.
FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent), m_box(new RowBox(this)), m_rows(new QVBoxLayout(m_box)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    if (!header.isEmpty()) {
        m_header = FormText::make(header, FormText::Tone::primary, false, this);
        QFont font = Theme::Typography::body();
        font.setWeight(QFont::DemiBold);
        m_header->setFont(font);
        m_column->addLayout(inset(m_header));
    }
    m_column->addWidget(m_box);
    if (!footer.isEmpty())
        this->footer().setText(footer);
}

void FormSection::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void FormSection::setFooterWidget(QWidget* footer)
{
    footer->setParent(this);
    m_column->addLayout(inset(footer));
}

QLabel& FormSection::footer()
{
    // Made on first use and reused afterwards, so repeated calls never add a second label.
    if (!m_footer) {
        m_footer = FormText::caption(QString(), FormText::Tone::secondary, true, this);
        m_column->addLayout(inset(m_footer));
    }
    return *m_footer;
}
