/*
 * Keeps the sidebar, title and page in step with one stored page name. A choice is written to the
 * defaults first and read back by showSelectedPage(), so a change of that key from elsewhere takes
 * the same path, and m_shownTab makes repeated calls for one page harmless. The update card has
 * its own path: the updater's status and the dismissed version meet in pendingUpdateVersion(),
 * whose answer is pushed to the sidebar after a change. Both paths run once at the end of the
 * constructor, when the widgets they touch exist.
 */
#include "Settings/Pages/SettingsView.h"

#include "App/Services/UpdateManager.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"
#include "DesignSystem/ThemePalette.h"
#include "Platform/DefaultsStore.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/AppearanceSettings.h"
#include "Settings/Pages/CaptureSettings.h"
#include "Settings/Pages/GeneralSettings.h"
#include "Settings/Pages/HistorySettings.h"
#include "Settings/Pages/SettingsForm.h"
#include "Settings/Pages/SettingsSidebar.h"
#include "Settings/Pages/ShortcutSettings.h"

#include <QEvent>
#include <QHideEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace K = PreferenceKeys;

namespace {

// The hairline between the sidebar and the page.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::Colors::separator().current());
    }
};

QFont titleFont()
{
    QFont font(Theme::Typography::roundedFamily());
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

SettingsView::SettingsView(SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_content(new QWidget(this)), m_title(new QLabel(m_content)),
      m_contentLayout(new QVBoxLayout(m_content)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("settingsView"));
    // The callbacks hold a bare this; that works because the sidebar is a child of the view and is
    // destroyed with it.
    m_sidebar = new SettingsSidebar({.select = [this](SettingsTab tab) { select(tab); },
                                     .update = [this] { updateFromCard(); },
                                     .dismissUpdate = [this] { dismissUpdate(); }},
                                    m_env.reduceMotion, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(new Divider(this));
    row->addWidget(m_content, 1);

    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(titleFont());
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(titleLeading, titleTop, 24, 8);
    titleRow->addWidget(m_title);
    m_contentLayout->addLayout(titleRow);

    Theme::Motion::quick().applyTo(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(value.toDouble());
    });
    // Runs when a fade reaches its end. The pointer has to be cleared along with the effect,
    // because valueChanged and the next page change both test it before use.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_content->setGraphicsEffect(nullptr); // deletes the effect
        m_fadeEffect = nullptr;
    });

    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == K::settingsSelectedTab)
            showSelectedPage(true);
    });
    connect(m_env.updates, &UpdateManager::statusChanged, this, &SettingsView::refreshPendingUpdate);

    applyAppearance();
    showSelectedPage(false);
    refreshPendingUpdate();
}

SettingsView::~SettingsView()
{
    hotkeyRevertHistory().clear();
}

SettingsTab SettingsView::selectedTab() const
{
    return fromRawValue<SettingsTab>(m_env.defaults->string(K::settingsSelectedTab).value_or(QStringLiteral("general")))
        .value_or(SettingsTab::general);
}

void SettingsView::select(SettingsTab tab)
{
    m_env.defaults->set(K::settingsSelectedTab, rawValue(tab));
    showSelectedPage(true); // also when the name was stored already
}

void SettingsView::showSelectedPage(bool animated)
{
    const SettingsTab tab = selectedTab();
    // Empty before the first call, so the constructor's call builds a page whatever the name is.
    // Later it absorbs the second call when select() and the changed signal both report one
    // choice.
    if (m_shownTab == tab)
        return;
    m_shownTab = tab;
    m_sidebar->setSelected(tab, animated);
    m_title->setText(settingsTabTitle(tab));
    if (m_page) {
        // Hiding takes effect now, while deleteLater() waits for the event loop, so a handler
        // still running inside the old page can return. A hidden widget takes no room in the
        // layout beside the new page.
        m_page->hide(); // its rows stop recording and let go at once
        m_page->deleteLater();
    }
    m_page = makePage(tab);
    m_contentLayout->addWidget(m_page, 1);

    // The title and the page come in together.
    if (animated && isVisible()) {
        if (!m_fadeEffect) {
            m_fadeEffect = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_fadeEffect); // owned by the content
        }
        // Stopping midway does not emit finished, so an interrupted fade leaves its effect in
        // place and the block above reuses it. Opacity goes to 0 before the start so that the new
        // page is not painted solid first.
        m_fade->stop();
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fadeEffect->setOpacity(0.0);
        m_fade->start();
    }
}

QWidget* SettingsView::makePage(SettingsTab tab)
{
    QWidget* page = nullptr;
    switch (tab) {
    case SettingsTab::general: page = new GeneralSettings(m_env, m_content); break;
    case SettingsTab::history: page = new HistorySettings(m_env, m_content); break;
    case SettingsTab::capture: page = new CaptureSettings(m_env, m_content); break;
    case SettingsTab::appearance: page = new AppearanceSettings(m_env, m_content); break;
    case SettingsTab::shortcuts: page = new ShortcutSettings(m_env, m_content); break;
    }
    return page;
}

std::optional<QString> SettingsView::pendingUpdateVersion() const
{
    const UpdateManager::Status status = m_env.updates->status();
    // Dismissal holds for one version: with "2.1" dismissed, an available "2.1" gives nothing, but
    // "2.2" is announced. It lives in this view's memory, so a new view announces "2.1" again.
    if (status.kind != UpdateManager::Status::Kind::available || m_dismissedUpdateVersion == status.version)
        return std::nullopt;
    return status.version;
}

void SettingsView::updateFromCard()
{
    const std::optional<QString> pending = pendingUpdateVersion();
    if (!pending)
        return;
    // The click always leads to a check: an updater not started yet is started first.
    if (!m_env.updates->isStarted())
        m_env.updates->start();
    // Marking the version as dismissed before the check takes the card away at once, without
    // waiting for the updater to report a new status.
    m_dismissedUpdateVersion = pending;
    refreshPendingUpdate();
    m_env.updates->checkForUpdates();
}

void SettingsView::dismissUpdate()
{
    if (const std::optional<QString> pending = pendingUpdateVersion()) {
        m_dismissedUpdateVersion = pending;
        refreshPendingUpdate();
    }
}

void SettingsView::refreshPendingUpdate()
{
    m_sidebar->setPendingUpdate(pendingUpdateVersion());
}

void SettingsView::applyAppearance()
{
    setPalette(ThemePalette::forAppearance(Appearance::isDark()));
    update();
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // PaletteChange is left alone on purpose: setPalette() in applyAppearance() sends that one to
    // this widget, and answering it would call back into itself.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyAppearance();
}

void SettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising; the replaced
    // chords are kept then, so revert still works afterwards.
    if (!event->spontaneous())
        hotkeyRevertHistory().clear();
}

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::canvas().current());
}
