#pragma once

#include "Settings/Pages/SettingsTab.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QVBoxLayout;
class QVariantAnimation;
class SidebarItem;
class SidebarUpdateCard;

// The settings window's left column: a row per page and, near the bottom while an update is
// pending, the update card above a faint line.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(SettingsTab)> select;
        std::function<void()> update;
        std::function<void()> dismissUpdate;
    };

    SettingsSidebar(Actions actions, bool reduceMotion, QWidget* parent = nullptr);

    void setSelected(SettingsTab tab, bool animated);
    SettingsTab selected() const { return m_selected; }
    // Shows the card for the version, or takes it away for none.
    void setPendingUpdate(const std::optional<QString>& version);

    SidebarItem* item(SettingsTab tab) const;
    // The card while it shows (also while it fades out: then it no longer takes clicks).
    SidebarUpdateCard* updateCard() const { return m_card; }
    bool showsUpdate() const { return m_pending.has_value(); }

    static constexpr int width = 240;
    static constexpr int listTop = 44;
    static constexpr int listInset = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fade(bool in);

    Actions m_actions;
    bool m_reduceMotion;
    SettingsTab m_selected = SettingsTab::general;
    std::vector<SidebarItem*> m_items;
    std::optional<QString> m_pending;
    QWidget* m_updateBlock;
    QVBoxLayout* m_updateLayout;
    SidebarUpdateCard* m_card = nullptr;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation* m_fade;
};
