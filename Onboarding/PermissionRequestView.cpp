/*
 * Asks for screen access in a small window and offers a restart once access is there. While the
 * view is shown, a timer calls tick, which compares the access with m_granted and has buildStep
 * make the step anew when it differs; the symbol above the step stays and only changes its glyph.
 * m_step owns the button and the failure line, so both pointers hold only until the next build. On
 * the granted step the button runs relaunch, and the relauncher's signals then lead to the
 * environment's terminate or bring the button back with a reason.
 */
#include "Onboarding/PermissionRequestView.h"

#include "DesignSystem/MorvexBackdrop.h"
#include "DesignSystem/ProminentButton.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/GlowingGlyph.h"
#include "Onboarding/OnboardingText.h"
#include "Onboarding/Relauncher.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QShowEvent>
#include <QVariantAnimation>

namespace {

// Serves as the layout's side margin and, taken twice from viewWidth, as the width limit of the
// texts, so that no label is wider than its column.
constexpr int padding = 32;

QString symbolName(bool granted)
{
    return granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("rectangle.dashed.badge.record");
}

QColor symbolColor(bool granted) { return granted ? Theme::Colors::success().dark() : Theme::Colors::accent().dark(); }

// The title and line of a step.
QWidget* heading(const QString& title, const QString& line, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const int width = PermissionRequestView::viewWidth - 2 * padding;
    column->addWidget(OnboardingText::label(title, OnboardingText::titleFont(24), OnboardingText::primary(), width, block), 0,
                      Qt::AlignHCenter);
    column->addWidget(OnboardingText::label(line, Theme::Typography::body(), OnboardingText::secondary(), width, block), 0,
                      Qt::AlignHCenter);
    return block;
}

} // namespace

// The relauncher's parent is the application, not this view, so it is not deleted along with the
// view's children; the destructor sees to it.
PermissionRequestView::PermissionRequestView(const OnboardingEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment), m_granted(environment.hasScreenAccess && environment.hasScreenAccess()),
      m_backdrop(new MorvexBackdrop(QPointF(0.3, 0.4), this)),
      m_symbol(new GlowingGlyph(symbolName(m_granted), 42, QFont::Bold, symbolColor(m_granted), 0.5, 20, this)),
      m_stepHolder(new QWidget(this)), m_poll(new QTimer(this)), m_fade(new QVariantAnimation(this)),
      m_relauncher(new Relauncher(QCoreApplication::instance()))
{
    setFixedSize(viewWidth, viewHeight);
    setPalette(OnboardingText::darkPalette());
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, 0, padding, 0);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_stepHolder);
    column->addStretch(1);
    // buildStep puts each step into this layout, so it has to exist before the call at the
    // constructor's end.
    auto* holderLayout = new QVBoxLayout(m_stepHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);

    m_poll->setInterval(pollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, &PermissionRequestView::tick);
    Theme::Motion::quick().applyTo(*m_fade);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The effect is looked up at each value because it belongs to the step and goes with it; a
        // step built without easing has none.
        if (auto* effect = m_step ? qobject_cast<QGraphicsOpacityEffect*>(m_step->graphicsEffect()) : nullptr)
            effect->setOpacity(value.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // Setting a null effect deletes the old one, and from then on the step is painted
        // directly.
        if (m_step)
            m_step->setGraphicsEffect(nullptr);
    });
    // What the start comes to is acted on even when the window has closed meanwhile.
    const OnboardingEnvironment* env = &m_env;
    connect(m_relauncher, &Relauncher::succeeded, m_relauncher, [env] {
        if (env->terminate)
            env->terminate();
    });
    connect(m_relauncher, &Relauncher::failed, m_relauncher, [env](const QString& reason) {
        // The quit that was to follow is called off: a later Quit runs as usual.
        if (env->setRelaunching)
            env->setRelaunching(false);
        Platform::logFailure(QStringLiteral("Morvex: could not start Morvex again: ") + reason);
    });
    connect(m_relauncher, &Relauncher::failed, this, &PermissionRequestView::relaunchFailed);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* press = new QShortcut(QKeySequence(key), this);
        connect(press, &QShortcut::activated, this, [this] {
            // Return does nothing while a start is running, when the button is disabled, or on a
            // step that has no button, such as the one for a display problem.
            if (m_button && m_button->isEnabled())
                m_button->click();
        });
    }
    buildStep(false);
}

PermissionRequestView::~PermissionRequestView()
{
    // A start still being checked outlives the window until it has reported.
    if (m_relauncher->isStarting()) {
        connect(m_relauncher, &Relauncher::succeeded, m_relauncher, &QObject::deleteLater);
        connect(m_relauncher, &Relauncher::failed, m_relauncher, &QObject::deleteLater);
    } else {
        m_relauncher->deleteLater();
    }
}

bool PermissionRequestView::isPolling() const { return m_poll->isActive(); }

// Replaces the whole step. Deleting the old one takes its button and failure line along, hence the
// nulls, and also takes it out of the layout. It can go at once, not later, because the callers
// are the constructor and the poll, not a click on that button.
void PermissionRequestView::buildStep(bool animated)
{
    m_fade->stop();
    delete m_step;
    m_button = nullptr;
    m_failureLine = nullptr;
    m_step = new QWidget(m_stepHolder);
    m_stepHolder->layout()->addWidget(m_step);
    auto* column = new QVBoxLayout(m_step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const int width = viewWidth - 2 * padding;
    if (m_granted) {
        column->addWidget(heading(QStringLiteral("Permission granted"), QStringLiteral("Reopen Morvex once to start taking screenshots."),
                                  m_step));
        m_button = new ProminentButton(QStringLiteral("Quit & Reopen Morvex"), m_step);
        connect(m_button, &QPushButton::clicked, this, &PermissionRequestView::relaunch);
        column->addSpacing(4);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
        // An empty text measures 0, so label makes it 1 wide without wrapping. Wrap and width are
        // therefore set here, and relaunchFailed sets the height once there is a text.
        m_failureLine = OnboardingText::label(QString(), Theme::Typography::caption(), Theme::Colors::warning().dark(), width, m_step);
        m_failureLine->setWordWrap(true);
        m_failureLine->setFixedWidth(width);
        m_failureLine->setHidden(true);
        column->addWidget(m_failureLine, 0, Qt::AlignHCenter);
    } else if (const auto problem = m_env.screenAccessProblem ? m_env.screenAccessProblem() : std::nullopt) {
        // No access to ask for: the display itself stands in the way, and that is what is said.
        column->addWidget(heading(QStringLiteral("No Screenshots on This Display"), *problem, m_step));
    } else {
        column->addWidget(heading(QStringLiteral("Allow Screen Capture"),
                                  QStringLiteral("Morvex needs this to take screenshots and work properly."), m_step));
        // The desktop's page for access, where it has one; the hint only makes sense after it.
        if (m_env.screenAccessSettings) {
            m_button = new ProminentButton(QStringLiteral("Open Desktop Settings"), m_step);
            connect(m_button, &QPushButton::clicked, this, &PermissionRequestView::openSettings);
            column->addSpacing(4);
            column->addWidget(m_button, 0, Qt::AlignHCenter);
            QColor hint = OnboardingText::secondary();
            hint.setAlphaF(0.85F);
            column->addWidget(OnboardingText::label(QStringLiteral("then switch <b>Morvex</b> on in the list"), Theme::Typography::callout(),
                                                    hint, width, m_step, true),
                              0, Qt::AlignHCenter);
        }
    }
    // The symbol lies outside the step, so it changes at once while the step fades in.
    m_symbol->setGlyph(symbolName(m_granted), symbolColor(m_granted));
    if (animated) {
        auto* effect = new QGraphicsOpacityEffect(m_step);
        // Starts at 0 so that the new step is not seen in full before the first animation value.
        effect->setOpacity(0);
        m_step->setGraphicsEffect(effect);
        m_fade->start();
    }
}

QStringList PermissionRequestView::texts() const
{
    QStringList out;
    if (!m_step)
        return out;
    // The search goes down into the heading's block too. isHidden asks about the widget itself, so
    // texts can be read before the window is on screen, and the failure line is left out until
    // relaunchFailed shows it.
    for (const QWidget* child : m_step->findChildren<QWidget*>()) {
        if (child->isHidden())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(child))
            out.append(QString(label->text()).replace(QChar(0x00A0), QLatin1Char(' '))); // the words, however they break
        else if (const auto* button = qobject_cast<const QPushButton*>(child))
            out.append(button->text());
    }
    return out;
}

void PermissionRequestView::tick()
{
    const bool granted = m_env.hasScreenAccess && m_env.hasScreenAccess();
    if (granted == m_granted)
        return;
    // Works in both directions: access taken away again brings back a step for the missing access.
    // The old reason is cleared along with the line that showed it.
    m_granted = granted;
    m_failure.clear();
    buildStep(!(m_env.reduceMotion && m_env.reduceMotion()));
}

void PermissionRequestView::openSettings()
{
    if (m_env.requestScreenAccess)
        m_env.requestScreenAccess();
    if (m_env.screenAccessSettings && m_env.screenAccessSettings->isValid() && m_env.openUrl)
        m_env.openUrl(*m_env.screenAccessSettings);
}

void PermissionRequestView::relaunch()
{
    // This test holds even when the step, and with it the disabled button, has been rebuilt since
    // the start began.
    if (m_relauncher->isStarting())
        return;
    // Set before the start, so that it already holds when success leads to terminate; a failure
    // takes it back.
    if (m_env.setRelaunching)
        m_env.setRelaunching(true);
    if (m_button)
        m_button->setEnabled(false);
    m_failure.clear();
    if (m_failureLine)
        m_failureLine->hide();
    m_relauncher->start(m_env.relaunchTarget ? m_env.relaunchTarget() : Relauncher::thisProgram());
}

void PermissionRequestView::relaunchFailed(const QString& reason)
{
    m_failure = reason;
    // The step may have been rebuilt since the start. Without access there is no failure line, and
    // the reason is kept in m_failure alone.
    if (m_button)
        m_button->setEnabled(true);
    if (m_failureLine) {
        m_failureLine->setText(QStringLiteral("Morvex could not start again (%1). Quit it and open it yourself.").arg(reason));
        // Measured after the text is set, at the width fixed in buildStep, because a long reason
        // wraps onto several lines.
        m_failureLine->setFixedHeight(m_failureLine->heightForWidth(m_failureLine->width()));
        m_failureLine->show();
    }
}

void PermissionRequestView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Asks again each time the program shows the view, but not when the window system restores it
    // from being minimised.
    if (m_env.requestScreenAccess)
        m_env.requestScreenAccess();
    m_poll->start();
}

void PermissionRequestView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_poll->stop();
}

void PermissionRequestView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The backdrop is not in the layout, so it is sized by hand and kept beneath the symbol and
    // the step.
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();
}
