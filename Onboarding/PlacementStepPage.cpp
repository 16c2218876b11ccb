/*
 * Stacks a title, a line of explanation and the corner picker in a column. The page keeps no
 * choice of its own: the picker is given the defaults store directly.
 */
#include "Onboarding/PlacementStepPage.h"

#include "Onboarding/OnboardingText.h"
#include "Settings/Controls/PreviewPlacementPicker.h"

#include <QLabel>
#include <QVBoxLayout>

PlacementStepPage::PlacementStepPage(Platform::DefaultsStore& defaults, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_picker(new PreviewPlacementPicker(defaults, this))
{
    m_picker->setReduceMotion(reduceMotion);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // This spacer and its twin at the end share the spare height equally, which keeps the column
    // in the middle.
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(OnboardingText::title(QStringLiteral("Where should previews land?"), this), 0, Qt::AlignHCenter);
    column->addWidget(OnboardingText::body(QStringLiteral("Every capture floats into a corner and waits for you there. Choose which one."), this),
                      0, Qt::AlignHCenter);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
