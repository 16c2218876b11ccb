/*
 * Stacks a centred title with its help mark above the duration segments, between two stretching
 * spacers that keep the group in the vertical middle. The defaults store feeds both the segments
 * and the explanation's text.
 */
#include "Onboarding/AutoCloseStepPage.h"

#include "DesignSystem/HelpMark.h"
#include "Onboarding/OnboardingChordTexts.h"
#include "Onboarding/OnboardingText.h"
#include "Settings/Controls/AutoCloseSegments.h"

#include <QLabel>
#include <QVBoxLayout>

AutoCloseStepPage::AutoCloseStepPage(Platform::DefaultsStore& defaults, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_segments(new AutoCloseSegments(defaults, this))
{
    m_segments->setReduceMotion(reduceMotion);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(48);
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The mark sits just past the title's end and takes no part in centring it: the holder is
    // as wide on the left as the mark reaches on the right.
    auto* holder = new QWidget(this);
    QLabel* title = OnboardingText::title(QStringLiteral("How long should previews stay on screen?"), holder);
    m_explainer = new HelpMark(OnboardingChordTexts::autoCloseExplanation(defaults), 17, holder);
    // The mark's centre lies markOffset past the title's end, so it reaches half its width
    // further, plus 2 spare: a mark 18 wide gives 26 + 9 + 2 = 37 on either side of the title.
    const int reach = markOffset + m_explainer->width() / 2 + 2;
    holder->setFixedSize(title->width() + 2 * reach, std::max(title->sizeHint().height(), m_explainer->height()));
    title->move(reach, (holder->height() - title->sizeHint().height()) / 2);
    title->resize(title->width(), title->sizeHint().height());
    // No layout manages the holder's children, so both are placed by hand, each centred on the
    // holder's height.
    m_explainer->move(reach + title->width() + markOffset - m_explainer->width() / 2, (holder->height() - m_explainer->height()) / 2);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    column->addWidget(m_segments, 0, Qt::AlignHCenter);

    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
