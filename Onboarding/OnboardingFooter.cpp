/*
 * Lays out the buttons under the first-run pages and paints the progress dots between them. Clicks
 * go straight to the flow, and nothing here changes the step. The new step comes back through
 * showStep, which asks the flow's static footer function which buttons to show and then restarts
 * the dot animation. The animation's values are kept in m_dotProgress and ask for a repaint;
 * paintEvent takes its colours from dotColors, which works them out from m_dotFrom, m_dotTo and
 * that progress.
 */
#include "Onboarding/OnboardingFooter.h"

#include "DesignSystem/ProminentButton.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/OnboardingChordTexts.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

// Blends the channels one by one, alpha included: t 0 gives `from` and t 1 gives `to`. Between
// alpha 56 and 255, t 0.5 gives 155.5 of 255.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t), float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor idleDot() { return QColor(255, 255, 255, 56); } // white at 0.22

// A button drawn as its text alone, in the secondary colour, lighter under the pointer.
QPushButton* plainButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::Typography::body());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 4px 8px; }"
                                         "QPushButton:hover { color: %2; }")
                              .arg(OnboardingText::secondary().name(), OnboardingText::primary().name()));
    return button;
}

} // namespace

OnboardingFooter::OnboardingFooter(OnboardingFlow& flow, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_dotFrom(flow.step()), m_dotTo(flow.step()), m_dotAnimation(new QVariantAnimation(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 16, 32, 16);
    row->setSpacing(12);
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setFont(Theme::Typography::body());
    m_back->setFixedHeight(ProminentButton::height);
    m_back->setCursor(Qt::PointingHandCursor);
    // The standard push button, as it looks on the dark backdrop.
    m_back->setStyleSheet(QStringLiteral("QPushButton { background: #2A2A30; color: %1; border: 1px solid #3A3A42;"
                                         " border-radius: 6px; padding: 0 16px; }"
                                         "QPushButton:hover { background: #323239; }"
                                         "QPushButton:pressed { background: #232327; }"
                                         "QPushButton:focus { border-color: %2; }")
                              .arg(OnboardingText::primary().name(), Theme::Colors::accent().dark().name()));
    row->addWidget(m_back);
    row->addStretch(1);
    m_skip = plainButton(QStringLiteral("Skip"), this);
    row->addWidget(m_skip);
    m_testAgain = plainButton(QString(), this);
    m_testAgain->setAccessibleName(QStringLiteral("Take another test screenshot"));
    row->addWidget(m_testAgain);
    m_primary = new ProminentButton(QString(), this);
    row->addWidget(m_primary);
    // The buttons keep the footer's height on the permission step, where none shows.
    setFixedHeight(16 + ProminentButton::height + 16);

    connect(m_back, &QPushButton::clicked, &flow, &OnboardingFlow::back);
    connect(m_skip, &QPushButton::clicked, &flow, &OnboardingFlow::skip);
    connect(m_testAgain, &QPushButton::clicked, &flow, &OnboardingFlow::testAgain);
    connect(m_primary, &QPushButton::clicked, &flow, &OnboardingFlow::primaryAction);

    Theme::Motion::quick().applyTo(*m_dotAnimation);
    m_dotAnimation->setStartValue(0.0);
    m_dotAnimation->setEndValue(1.0);
    connect(m_dotAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dotProgress = value.toDouble();
        update();
    });
    // This first call hides the buttons the step does not have and fills in the two titles left
    // empty above, without easing.
    showStep(flow.step(), false);
}

void OnboardingFooter::showStep(OnboardingStep step, bool animated)
{
    const OnboardingFlow::Footer buttons = OnboardingFlow::footer(step);
    m_back->setVisible(buttons.back);
    m_skip->setVisible(buttons.skip);
    // Without a defaults store the title stays as it was, and the button still shows when the step
    // has it.
    if (buttons.testAgain && m_flow.environment().defaults)
        m_testAgain->setText(OnboardingChordTexts::testAgainTitle(*m_flow.environment().defaults));
    m_testAgain->setVisible(buttons.testAgain);
    m_primary->setText(buttons.primaryTitle);
    // An empty title hides the button. The focus test below asks isHidden, not isVisible, because
    // the first call comes from the constructor, before the footer is on screen.
    m_primary->setVisible(!buttons.primaryTitle.isEmpty());
    m_primary->updateGeometry();
    // Return presses the primary button; keyboard focus starts there too.
    if (!m_primary->isHidden())
        m_primary->setFocus(Qt::OtherFocusReason);

    // An eased change starts from the last target, so m_dotFrom has to take m_dotTo before that is
    // overwritten: going from tryIt to placement gives from 1, to 2 and progress 0. Without easing
    // both ends are the new step and progress is 1, which draws the final colours at once.
    m_dotAnimation->stop();
    m_dotFrom = animated ? m_dotTo : step;
    m_dotTo = step;
    m_dotProgress = animated ? 0 : 1;
    if (animated)
        m_dotAnimation->start();
    update();
}

QList<QColor> OnboardingFooter::dotColors() const
{
    const QColor accent = Theme::Colors::accent().dark();
    QList<QColor> colors;
    for (const OnboardingStep step : allOnboardingSteps) {
        // A dot that is neither end blends idle with idle and does not change. When both ends are
        // the same step, its dot blends accent with accent.
        const QColor from = step == m_dotFrom ? accent : idleDot();
        const QColor to = step == m_dotTo ? accent : idleDot();
        colors.append(mix(from, to, m_dotProgress));
    }
    return colors;
}

void OnboardingFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 10)); // the thin material over the backdrop
    painter.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 20));

    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> colors = dotColors();
    // Five dots take 5 × 7 + 4 × 6 = 59, so in a footer 1080 wide the first starts at 510.5 and
    // the next ones follow 13 apart. They are placed by the footer's width, not by the row's
    // layout, so the widths of the buttons do not shift them.
    const double total = colors.size() * dotSide + (colors.size() - 1) * dotSpacing;
    double x = (width() - total) / 2;
    const double y = (height() - dotSide) / 2.0 + 1;
    painter.setPen(Qt::NoPen);
    for (const QColor& color : colors) {
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, y, dotSide, dotSide));
        x += dotSide + dotSpacing;
    }
}
