#pragma once

#include "Onboarding/TrayPicture.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The last step: Morvex lives in the tray; a drawing of the tray and its menu, and a link that
// brings the settings forward.
class MenuBarStepPage : public QWidget {
    Q_OBJECT
public:
    // `trayEdge`: the screen edge the tray is on, where the drawing's arrow points.
    MenuBarStepPage(QList<TrayPicture::MenuItem> trayMenu, Qt::Edge trayEdge, std::function<void()> openSettings,
                    QWidget* parent = nullptr);

    QPushButton& settingsLink() const { return *m_link; }
    const TrayPicture& picture() const { return *m_picture; }

private:
    QPushButton* m_link;
    TrayPicture* m_picture;
};
