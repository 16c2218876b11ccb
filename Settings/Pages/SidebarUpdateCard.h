#pragma once

#include "DesignSystem/HoverButton.h"

#include <QWidget>

#include <functional>

// The sidebar's notice of an available update: the version and two buttons sharing a row,
// Ignore (bare text until hovered) and Update (accent). What they do is the settings view's.
class SidebarUpdateCard : public QWidget {
    Q_OBJECT
public:
    SidebarUpdateCard(const QString& version, std::function<void()> onUpdate, std::function<void()> onIgnore,
                      QWidget* parent = nullptr);

    QString version() const { return m_version; }
    HoverButton& updateButton() const { return *m_update; }
    HoverButton& ignoreButton() const { return *m_ignore; }

    // Where the two lines of text are drawn.
    QRectF titleRect() const;
    QRectF versionRect() const;

    QSize sizeHint() const override;

    static constexpr int inset = 12;
    static constexpr int buttonHeight = 27;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_version;
    HoverButton* m_update;
    HoverButton* m_ignore;
};
