/*
 * Shows one page at a time for the flow's step and fades between pages. A step change arrives at
 * showStep through the flow's stepChanged signal; it makes the new page, drops the old one, has
 * OnboardingPageFade cover the change with two pictures, and then updates the footer. Pages are
 * built anew at each change, so whatever lives only in a page's widgets is gone when its step
 * comes back. The children are placed by layOut, and the view's own show and hide events tell the
 * flow when it is on screen.
 */
#include "Onboarding/OnboardingView.h"

#include "DesignSystem/CornerBrackets.h"
#include "DesignSystem/MorvexBackdrop.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/AutoCloseStepPage.h"
#include "Onboarding/MenuBarStepPage.h"
#include "Onboarding/OnboardingFooter.h"
#include "Onboarding/OnboardingText.h"
#include "Onboarding/PermissionStepPage.h"
#include "Onboarding/PlacementStepPage.h"
#include "Onboarding/TryItStepPage.h"
#include "Platform/DefaultsStore.h"

#include <QHideEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVariantAnimation>

namespace {

constexpr int sideMargin = 32;

} // namespace

// Over the content while the pages change: the picture of the page that leaves fading out
// into the picture of the one that comes, which lies live underneath and takes the clicks.
class OnboardingPageFade : public QWidget {
public:
    explicit OnboardingPageFade(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void start(QPixmap leaving, QPixmap coming)
    {
        m_leaving = std::move(leaving);
        m_coming = std::move(coming);
        m_progress = 0;
        raise();
        show();
        update();
    }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }
    // Runs at the end of a fade and before each step change. The pictures are released because
    // each is as large as the content area.
    void finish()
    {
        hide();
        m_leaving = {};
        m_coming = {};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Both pictures include the backdrop and so are opaque: at progress 0.25 a pixel is three
        // quarters the leaving page and one quarter the coming one, and whatever is the same in
        // both holds steady.
        painter.drawPixmap(0, 0, m_leaving);
        painter.setOpacity(m_progress);
        painter.drawPixmap(0, 0, m_coming);
    }

private:
    QPixmap m_leaving;
    QPixmap m_coming;
    double m_progress = 0;
};

OnboardingView::OnboardingView(OnboardingEnvironment environment, OnboardingFlow::Hooks hooks, QWidget* parent)
    : QWidget(parent), m_flow(new OnboardingFlow(std::move(environment), std::move(hooks), this)),
      m_backdrop(new MorvexBackdrop(QPointF(0.3, 0.4), this)),
      m_brackets(new CornerBrackets(26, 26, QColor(255, 255, 255, 41), this)), m_content(new QWidget(this)),
      m_footer(new OnboardingFooter(*m_flow, this)), m_cover(new OnboardingPageFade(this)), m_fade(new QVariantAnimation(this))
{
    setFixedSize(contentWidth, contentHeight);
    setPalette(OnboardingText::darkPalette());
    setAutoFillBackground(true);

    Theme::Motion::quick().applyTo(*m_fade);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { m_cover->setProgress(value.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, m_cover, &OnboardingPageFade::finish);

    // Return and the keypad's Enter are separate keys in Qt, so each gets a shortcut. The button
    // is looked up at the press, since it changes with the step.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* press = new QShortcut(QKeySequence(key), this);
        connect(press, &QShortcut::activated, this, [this] {
            if (QPushButton* button = defaultButton())
                button->click();
        });
    }
    auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(settings, &QShortcut::activated, this, [this] {
        if (const auto& show = m_flow->environment().showSettings)
            show();
    });

    connect(m_flow, &OnboardingFlow::stepChanged, this, &OnboardingView::showStep);
    // The first page is made before the content area has its size. A widget not yet shown gets its
    // resize event only later, so layOut is called by hand to place them all.
    showStep(m_flow->step(), false);
    layOut();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::makePage(OnboardingStep step)
{
    const OnboardingEnvironment& env = m_flow->environment();
    const bool reduceMotion = env.reduceMotion && env.reduceMotion();
    switch (step) {
    case OnboardingStep::permission:
        return new PermissionStepPage(*m_flow, m_content);
    case OnboardingStep::tryIt:
        // This page and the next two take the store by reference, so the environment has to hold
        // one before their steps are shown.
        return new TryItStepPage(*env.defaults, m_content);
    case OnboardingStep::placement:
        return new PlacementStepPage(*env.defaults, reduceMotion, m_content);
    case OnboardingStep::autoClose:
        return new AutoCloseStepPage(*env.defaults, reduceMotion, m_content);
    case OnboardingStep::menuBar:
        return new MenuBarStepPage(env.trayMenu ? env.trayMenu() : QList<TrayPicture::MenuItem>{},
                                   env.trayEdge ? env.trayEdge() : Qt::TopEdge, env.showSettings, m_content);
    }
    // Reached only by a value outside the enum; a blank page spares showStep a null one.
    return new QWidget(m_content);
}

void OnboardingView::showStep(OnboardingStep step, bool animated)
{
    // stop() does not emit finished, so the cover is cleared by hand. One still up would get into
    // the pictures grabbed below.
    m_fade->stop();
    m_cover->finish();
    QWidget* old = m_page;
    const bool fades = old && animated && isVisible();
    // What the content area shows, backdrop and brackets included, before and after.
    const QRect area = m_content->geometry();
    const QPixmap leaving = fades ? grab(area) : QPixmap();
    m_page = makePage(step);
    m_page->setGeometry(m_content->rect());
    if (old) {
        old->hide();
        // Deleted later, in case the step change was set off from inside one of the page's own
        // controls.
        old->deleteLater();
    }
    m_page->show();
    if (fades) {
        m_cover->setGeometry(area);
        // The second picture is taken before start runs and shows the cover, so it holds the new
        // page alone. That page has to be placed and shown by then.
        m_cover->start(leaving, grab(area));
        m_fade->start();
    }
    m_footer->showStep(step, animated && old);
}

bool OnboardingView::isFading() const { return m_fade->state() == QAbstractAnimation::Running; }

QPushButton* OnboardingView::defaultButton() const
{
    if (m_flow->step() == OnboardingStep::permission) {
        const auto* page = qobject_cast<PermissionStepPage*>(m_page.data());
        return page ? page->actionButton() : nullptr;
    }
    QPushButton& primary = m_footer->primaryButton();
    // isVisibleTo asks whether the step has hidden the button, whether or not the window itself is
    // on screen.
    return primary.isVisibleTo(m_footer) && primary.isEnabled() ? &primary : nullptr;
}

void OnboardingView::layOut()
{
    m_backdrop->setGeometry(rect());
    const int footerHeight = m_footer->height();
    // The footer's glass lets what lies under it through: the brackets keep above it.
    m_brackets->setGeometry(0, 32, width(), height() - 32 - footerHeight);
    m_footer->setGeometry(0, height() - footerHeight, width(), footerHeight);
    m_content->setGeometry(sideMargin, 0, width() - 2 * sideMargin, height() - footerHeight);
    if (m_page)
        m_page->setGeometry(m_content->rect());
    m_cover->setGeometry(m_content->geometry());
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as on minimising and restoring; only a show
    // or hide by the program is passed to the flow.
    if (!event->spontaneous())
        m_flow->appeared();
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_flow->disappeared();
}
