/*
 * Builds the page as one centred column: the tray drawing, a title, a sentence naming the settings
 * chord, and a flat button styled as a link. Everything is put together in the constructor, and
 * the page itself only reacts to the link's click, by running the callback it was given. The child
 * widgets belong to the page through Qt's parent ownership.
 */
#include "Onboarding/MenuBarStepPage.h"

#include "DesignSystem/Theme.h"
#include "Onboarding/OnboardingText.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MenuBarStepPage::MenuBarStepPage(QList<TrayPicture::MenuItem> trayMenu, Qt::Edge trayEdge, std::function<void()> openSettings,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Pairs with the equal stretch at the end, so spare height is split evenly and the content
    // stays vertically centred.
    column->addStretch(1);
    m_picture = new TrayPicture(std::move(trayMenu), trayEdge, this);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addWidget(OnboardingText::title(QStringLiteral("Everything lives in your tray"), this), 0, Qt::AlignHCenter);
    // Written in the platform's own notation, so the sentence matches how shortcuts read elsewhere
    // on the desktop.
    const QString settingsChord = QKeySequence(Qt::CTRL | Qt::Key_Comma).toString(QKeySequence::NativeText);
    column->addWidget(OnboardingText::body(QStringLiteral("Morvex waits in your panel's tray: from its icon you can capture at any "
                                                          "time and open Settings (%1).")
                                               .arg(settingsChord),
                                           this),
                      0, Qt::AlignHCenter);

    m_link = new QPushButton(QStringLiteral("Open Settings"), this);
    m_link->setObjectName(QStringLiteral("openSettingsLink"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFont(Theme::Typography::callout());
    // The link colour comes from the onboarding's dark palette, not the application's, and is
    // written into the style sheet once, when the page is built.
    m_link->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px 4px; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(OnboardingText::darkPalette().color(QPalette::Link).name()));
    // The callback moves into the connection and lives as long as it does. An empty one is checked
    // for because calling an empty std::function throws.
    connect(m_link, &QPushButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    column->addWidget(m_link, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
