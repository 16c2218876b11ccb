/*
 * Lays out the permission step as one centred column and keeps its button, hint and chip in line
 * with whether screen access is there. The constructor reads from the environment whether the
 * screen can be read at all, and that fixes the sentence under the title and whether a button is
 * made. From then on changes come in through showAccess(), called once at the end of construction
 * and afterwards by the flow's permissionChanged signal. Requests go the other way: a click and
 * each showing of the page are passed to the flow.
 */
#include "Onboarding/PermissionStepPage.h"

#include "DesignSystem/ProminentButton.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/AppLogoView.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingText.h"
#include "Onboarding/ScreenRecordingIllustration.h"
#include "Onboarding/StatusChip.h"

#include <QLabel>
#include <QVBoxLayout>

PermissionStepPage::PermissionStepPage(OnboardingFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(new AppLogoView(68, this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(OnboardingText::title(QStringLiteral("Permission to Take Screenshots"), this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QFont lineFont(Theme::Typography::standardFamily());
    lineFont.setPixelSize(15);
    // A display whose pixels cannot be read has no access to allow: that is said instead.
    const std::optional<QString> problem =
        flow.environment().screenAccessProblem ? flow.environment().screenAccessProblem() : std::nullopt;
    // Settled once, here: showAccess() relies on it for the life of the page, and the problem is
    // not asked for again.
    m_cannotBeGranted = problem.has_value();
    auto* line = OnboardingText::label(problem.value_or(QStringLiteral("Allow Morvex to capture your screen in your desktop's settings.")),
                                       lineFont, OnboardingText::secondary(), 620, this);
    column->addWidget(line, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* illustration = new ScreenRecordingIllustration(this);
    illustration->setFixedSize(600, 230);
    column->addWidget(illustration, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    // The action: the button's slot keeps its height when the button goes, and the hint its
    // place when it clears, so nothing below moves when access arrives.
    auto* slot = new QWidget(this);
    slot->setFixedHeight(buttonSlotHeight);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    // Without a settings page to open, or with a problem that no setting cures, m_button stays
    // null; the empty slot still takes its 42 pixels.
    if (flow.environment().screenAccessSettings && !m_cannotBeGranted) {
        auto* button = new ProminentButton(QStringLiteral("Open Desktop Settings"), slot);
        button->setFixedWidth(300);
        connect(button, &QPushButton::clicked, this, [this] { m_flow.openScreenAccessSettings(); });
        slotRow->addWidget(button, 0, Qt::AlignCenter);
        m_button = button;
    }
    column->addWidget(slot, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_hint = OnboardingText::label(
        QStringLiteral("Turn on the switch next to Morvex, then come back \u2014 Morvex continues automatically."),
        Theme::Typography::caption(), OnboardingText::secondary(), 520, this);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_chip = new StatusChip(flow.hasPermission(), this);
    column->addWidget(m_chip, 0, Qt::AlignHCenter);
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(&flow, &OnboardingFlow::permissionChanged, this, &PermissionStepPage::showAccess);
    // The connection brings later changes, so the present state is applied by hand. showAccess()
    // uses m_hint and m_chip without a check, so both must be built before this.
    showAccess(flow.hasPermission());
}

QPushButton* PermissionStepPage::actionButton() const
{
    // isHidden() is asked rather than isVisible(), which would be false for as long as the page
    // itself is not on screen. The setVisible() call in showAccess() decides the answer.
    return m_button && !m_button->isHidden() ? m_button : nullptr;
}

void PermissionStepPage::showAccess(bool granted)
{
    if (m_button)
        m_button->setVisible(!granted);
    // With a display problem and no access this is true && false, so the hint stays clear. The
    // label is never hidden, so this flag, not the widget's visibility, tells whether the hint can
    // be read.
    m_hintVisible = !granted && !m_cannotBeGranted;
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, m_hintVisible ? OnboardingText::secondary() : QColor(Qt::transparent));
    m_hint->setPalette(palette);
    m_chip->setGranted(granted);
}

void PermissionStepPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_flow.permissionPageAppeared();
}
