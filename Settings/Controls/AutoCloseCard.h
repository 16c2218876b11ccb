#pragma once

#include <QWidget>

class AutoCloseSegments;
class PopUpButton;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace Platform {
class DefaultsStore;
}

// The titled card of the auto-close choice: the duration segments and, unless previews stay
// until closed, what closing does ("previewAutoCloseAction": save first, or just close).
class AutoCloseCard : public QWidget {
    Q_OBJECT
public:
    explicit AutoCloseCard(Platform::DefaultsStore& defaults, QWidget* parent = nullptr);

    void setReduceMotion(bool reduceMotion);

    AutoCloseSegments& segments() const { return *m_segments; }
    PopUpButton& actionMenu() const { return *m_action; }
    // Whether the action row is shown (also while it fades in).
    bool showsActionRow() const;

    static constexpr int maximumWidth = 430;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Platform::DefaultsStore& m_defaults;
    bool m_reduceMotion;
    AutoCloseSegments* m_segments;
    PopUpButton* m_action;
    QWidget* m_actionRow;
    QGraphicsOpacityEffect* m_rowOpacity;
    QVariantAnimation* m_fade;
};
