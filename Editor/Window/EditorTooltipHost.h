#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

#include "QuickAccess/Toasts/ToastScheduler.h"

class EditorTooltipController;
class QPainter;
class QVariantAnimation;

// The overlay over an editor's whole content that draws the tooltip bubble of the control the
// controller shows. It takes no pointer input. It watches the widgets under its parent: one with
// a toolTip() is a control, its label that text and its shortcut the "morvexShortcut" property;
// their hover goes to the controller and their system tooltips are held back. Each of the bars
// reports entering and leaving it. "MorvexEditorDismissTooltips" ends every tooltip.
class EditorTooltipHost : public QWidget {
    Q_OBJECT
public:
    // Covers `parent`, which it follows in size.
    EditorTooltipHost(EditorTooltipController& controller, QWidget* parent);
    ~EditorTooltipHost() override;

    // A bar whose hover the controller hears (the top bar, the action bar).
    void addBar(QWidget* bar);

    struct Shown {
        QString label;
        std::optional<QString> shortcut;
        QRectF rect; // in the host's coordinates
        friend bool operator==(const Shown& a, const Shown& b)
        {
            return a.label == b.label && a.shortcut == b.shortcut && a.rect == b.rect;
        }
    };

    // The tooltip being drawn; it stays a moment after its control's tooltip was hidden.
    const std::optional<Shown>& held() const { return m_held; }
    // The drawn bubble's size; zero while none is drawn.
    QSizeF bubble() const { return m_bubble; }
    // Where the bubble's centre goes for a control at `rect` in a host of `host` size.
    static QPointF placement(const QRectF& rect, QSizeF bubble, QSizeF host);
    static QSizeF bubbleSize(const QString& label, const std::optional<QString>& shortcut);
    // Draws the bubble; its shadow reaches 8 points around it and 11 below.
    static void paintBubble(QPainter& painter, const QRectF& bubble, const QString& label,
                            const std::optional<QString>& shortcut);

    static constexpr double clearDelaySeconds = 0.12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Shown> current() const;
    void reevaluate();
    void commit(const std::optional<Shown>& value);
    void setHeld(const std::optional<Shown>& value, bool animated);
    void fadeTo(double opacity, bool animated);
    void track(QWidget* control, bool hovered);
    QUuid idOf(QWidget* control);

    EditorTooltipController& m_controller;
    QList<QPointer<QWidget>> m_bars;
    QHash<QObject*, QUuid> m_ids;              // every control seen, by its widget
    QHash<QUuid, QPointer<QWidget>> m_controls; // and back
    QSet<QUuid> m_hovered;                      // the controls under the pointer
    std::optional<Shown> m_lastCurrent;
    std::optional<Shown> m_held;
    std::optional<Shown> m_drawn; // what is painted, also while it fades out
    QSizeF m_bubble;
    double m_opacity = 0;
    QVariantAnimation* m_fade;
    std::shared_ptr<ToastScheduler::Work> m_clearWork;
};
