#pragma once

#include "Settings/Pages/SettingsEnvironment.h"
#include "Settings/Pages/SettingsTab.h"

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class SettingsSidebar;

// The whole content of the home window: the sidebar of pages, a hairline, and the chosen page
// under its title. The chosen page is "settingsSelectedTab" in the defaults (a stored name of
// no page shows General and stays stored until the user picks one). A page is made afresh
// each time it is chosen. The in-memory record of replaced chords is emptied when the view
// goes away.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(SettingsEnvironment environment, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsTab selectedTab() const;
    // What the sidebar's rows do: store the page's name.
    void select(SettingsTab tab);

    // The update the sidebar announces: the available version unless it was dismissed here.
    std::optional<QString> pendingUpdateVersion() const;
    // The card's two buttons.
    void updateFromCard();
    void dismissUpdate();

    SettingsSidebar& sidebar() const { return *m_sidebar; }
    QLabel& pageTitle() const { return *m_title; }
    QWidget* page() const { return m_page; }
    const SettingsEnvironment& environment() const { return m_env; }

    static constexpr int titleLeading = 79;
    static constexpr int titleTop = 34;

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyAppearance();
    void showSelectedPage(bool animated);
    QWidget* makePage(SettingsTab tab);
    void refreshPendingUpdate();

    SettingsEnvironment m_env;
    SettingsSidebar* m_sidebar;
    QWidget* m_content;
    QLabel* m_title;
    QVBoxLayout* m_contentLayout;
    QWidget* m_page = nullptr;
    std::optional<SettingsTab> m_shownTab;
    std::optional<QString> m_dismissedUpdateVersion;
    QGraphicsOpacityEffect* m_fadeEffect = nullptr;
    QVariantAnimation* m_fade;
};
