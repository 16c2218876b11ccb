/*
 * Lays out one settings row horizontally, with side insets taken from FormSection so its title
 * lines up with header and footer.
 */
#include "Settings/Pages/FormRow.h"

#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"

#include <QHBoxLayout>

FormRow::FormRow(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setMinimumHeight(minimumHeight);
    m_layout->setContentsMargins(FormSection::textInset, 8, FormSection::textInset, 8);
    m_layout->setSpacing(8);
    if (!title.isEmpty()) {
        m_title = FormText::make(title, FormText::Tone::primary, false, this);
        m_layout->addWidget(m_title);
    }
    if (trailing) {
        // The stretch pushes the control to the trailing edge; with no control, callers place
        // their own stretch.
        m_layout->addStretch(1);
        m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}
