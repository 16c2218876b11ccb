/*
 * Lays out one item per settings tab with a block for a pending update at the bottom. Clicks go
 * out through the actions given at construction, and the owner reports back through setSelected()
 * and setPendingUpdate(). The pending version is the state that ties the block together: it
 * decides whether a card is built, which way the block fades and whether it is hidden when a fade
 * ends.
 */
#include "Settings/Pages/SettingsSidebar.h"

#include "DesignSystem/Theme.h"
#include "Settings/Pages/SidebarItem.h"
#include "Settings/Pages/SidebarUpdateCard.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The faint line under the update card.
class CardRule : public QWidget {
public:
    explicit CardRule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor line = Theme::Colors::separator().current();
        line.setAlphaF(0.4F);
        painter.fillRect(rect(), line);
    }
};

} // namespace

SettingsSidebar::SettingsSidebar(Actions actions, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_reduceMotion(reduceMotion), m_updateBlock(new QWidget(this)),
      m_updateLayout(new QVBoxLayout(m_updateBlock)), m_opacity(new QGraphicsOpacityEffect(m_updateBlock)),
      m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(listInset, listTop, listInset, 0);
    list->setSpacing(2);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        // The action is tested at the click, so an empty one makes the click do nothing.
        auto* item = new SidebarItem(tab, [this, tab] { if (m_actions.select) m_actions.select(tab); }, this);
        m_items.push_back(item);
        list->addWidget(item);
    }
    column->addLayout(list);
    // The stretch pushes the update block to the bottom; the spacing keeps 16 pixels free above it
    // when the height is tight.
    column->addStretch(1);
    column->addSpacing(16);

    m_updateLayout->setContentsMargins(listInset, 0, listInset, 12);
    m_updateLayout->setSpacing(12);
    m_updateBlock->setGraphicsEffect(m_opacity); // owned by the block
    m_updateBlock->hide();
    column->addWidget(m_updateBlock);

    Theme::Motion::quick().applyTo(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { m_opacity->setOpacity(value.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // Runs after fades in both directions; a version still pending means the block has just
        // faded in and must stay.
        if (!m_pending)
            m_updateBlock->hide();
    });
    setSelected(SettingsTab::general, false);
}

SidebarItem* SettingsSidebar::item(SettingsTab tab) const
{
    for (SidebarItem* item : m_items) {
        if (item->tab() == tab)
            return item;
    }
    // Reached only for a tab that allCases does not list.
    return nullptr;
}

void SettingsSidebar::setSelected(SettingsTab tab, bool animated)
{
    m_selected = tab;
    for (SidebarItem* item : m_items)
        item->setSelected(item->tab() == tab, animated);
}

void SettingsSidebar::setPendingUpdate(const std::optional<QString>& version)
{
    // The same version again keeps the present card, and nothing pending twice starts no second
    // fade.
    if (version == m_pending)
        return;
    const bool wasShown = m_pending.has_value();
    m_pending = version;
    if (!version) {
        // The card stays visible while it fades out, so it is disabled to take no more clicks.
        if (m_card)
            m_card->setEnabled(false);
        fade(false);
        return;
    }
    // A new card for the new version; the old one goes with the block's contents.
    while (QLayoutItem* old = m_updateLayout->takeAt(0)) {
        // takeAt() hands over the layout item but leaves its widget alive. Deleting the widget
        // later lets a card whose own click led here finish its handler.
        if (QWidget* widget = old->widget())
            widget->deleteLater();
        delete old;
    }
    m_card = new SidebarUpdateCard(*version, [this] { if (m_actions.update) m_actions.update(); },
                                   [this] { if (m_actions.dismissUpdate) m_actions.dismissUpdate(); }, m_updateBlock);
    m_updateLayout->addWidget(m_card);
    m_updateLayout->addWidget(new CardRule(m_updateBlock));
    m_updateBlock->show();
    // A version that replaces another swaps the card in place without a new fade.
    if (!wasShown)
        fade(true);
}

void SettingsSidebar::fade(bool in)
{
    m_fade->stop();
    const double target = in ? 1.0 : 0.0;
    // With reduced motion, or while the sidebar is not on screen, the end state is set at once,
    // including the hiding that the finished handler would otherwise do.
    if (m_reduceMotion || !isVisible()) {
        m_opacity->setOpacity(target);
        if (!in)
            m_updateBlock->hide();
        return;
    }
    // A fade reversed midway goes on from where it is: stopped at 0.4 on the way in, it runs from
    // 0.4 to 0.
    m_fade->setStartValue(m_opacity->opacity() == target ? 1.0 - target : m_opacity->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::toolbar().current());
}
