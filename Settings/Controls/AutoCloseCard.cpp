/*
 * Lays out a card with a title, the duration segments and a row whose menu sets what closing does,
 * and keeps that row in step with the preference store. The controls write to the store, and its
 * changed signal leads to refresh, which sets the menu and shows, hides or fades the row. The fade
 * drives an opacity effect on the row, and its finished handler hides the row after a fade-out. A
 * negative stored duration means there is no action row.
 */
#include "Settings/Controls/AutoCloseCard.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/OutlinedSurface.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"
#include "Models/AutoCloseAction.h"
#include "Platform/DefaultsStore.h"
#include "Settings/Controls/AutoCloseSegments.h"
#include "Settings/PreferenceKeys.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace K = PreferenceKeys;

namespace {

QString actionTitle(AutoCloseAction action)
{
    return action == AutoCloseAction::saveAndClose ? QStringLiteral("Save and close") : QStringLiteral("Just close");
}

} // namespace

AutoCloseCard::AutoCloseCard(Platform::DefaultsStore& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_reduceMotion(ReduceMotion::enabled()),
      m_segments(new AutoCloseSegments(defaults)), m_action(new PopUpButton), m_actionRow(new QWidget),
      m_rowOpacity(new QGraphicsOpacityEffect(m_actionRow)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("autoCloseCard"));
    setMaximumWidth(maximumWidth);
    m_action->setObjectName(QStringLiteral("autoCloseAction"));
    m_action->setAccessibleName(QStringLiteral("When closing"));
    // The tag is the action's raw value: the same text goes to the store on a choice and back to
    // setCurrentTag in refresh, so titles can change without touching stored data.
    for (const AutoCloseAction action : allCases<AutoCloseAction>())
        m_action->addItem(actionTitle(action), rawValue(action));

    auto* title = new QLabel(QStringLiteral("Auto-close previews"));
    title->setFont(Theme::Typography::headline());
    title->setForegroundRole(QPalette::WindowText);
    auto* when = new QLabel(QStringLiteral("When closing"));
    when->setFont(Theme::Typography::body());
    when->setForegroundRole(QPalette::WindowText);

    auto* row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 4, 0, 0);
    row->addWidget(when);
    row->addStretch(1);
    row->addWidget(m_action);
    m_actionRow->setGraphicsEffect(m_rowOpacity); // owned by the row
    m_rowOpacity->setOpacity(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(m_segments, 0, Qt::AlignHCenter);
    column->addWidget(m_actionRow);

    Theme::Motion::quick().applyTo(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { m_rowOpacity->setOpacity(value.toDouble()); });
    // Fades in both directions end here, so the store is read again: after a fade-in the duration
    // is 0 or more and the row stays.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_defaults.doubleValue(K::previewDurationSeconds) < 0)
            m_actionRow->hide();
    });
    connect(m_action, &PopUpButton::chosen, this, [this](const QVariant& tag) { m_defaults.set(K::previewAutoCloseAction, tag.toString()); });
    connect(&m_defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == K::previewDurationSeconds || key == K::previewAutoCloseAction)
            refresh();
    });
    refresh();
}

void AutoCloseCard::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    m_segments->setReduceMotion(reduceMotion);
}

bool AutoCloseCard::showsActionRow() const
{
    return m_defaults.doubleValue(K::previewDurationSeconds) >= 0;
}

void AutoCloseCard::refresh()
{
    m_action->setCurrentTag(m_defaults.string(K::previewAutoCloseAction).value_or(QStringLiteral("justClose")));
    const bool show = showsActionRow();
    // A row that is fading out counts as not shown, since the fade's end value is 0. A return to a
    // timed duration can then turn the fade round instead of leaving early.
    const bool shown = !m_actionRow->isHidden() && (m_fade->state() != QAbstractAnimation::Running || m_fade->endValue().toDouble() > 0);
    if (show == shown)
        return;
    // start() does nothing on a running animation, and a live fade would overwrite the opacity set
    // below.
    m_fade->stop();
    if (m_reduceMotion || !isVisible()) {
        m_rowOpacity->setOpacity(1);
        m_actionRow->setVisible(show);
        return;
    }
    m_actionRow->show();
    // Goes on from the present opacity, so a fade turned round at 0.4 starts at 0.4. If the
    // opacity already equals the target, as when a row hidden without a fade still has 1, it
    // starts from the opposite end, here 0.
    m_fade->setStartValue(m_rowOpacity->opacity() == (show ? 1.0 : 0.0) ? (show ? 0.0 : 1.0) : m_rowOpacity->opacity());
    m_fade->setEndValue(show ? 1.0 : 0.0);
    m_fade->start();
}

void AutoCloseCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Outlined, so the card still shows on a surface of its own colour.
    OutlinedSurface::draw(painter, rect(), 10, Appearance::isDark(palette()));
}
