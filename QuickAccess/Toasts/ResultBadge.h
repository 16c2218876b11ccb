#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The tinted symbol badge of a result. For copied content it bounces once and sends a ring
// outwards when it comes on screen, unless motion is reduced. The widget is larger than the
// 38-point badge so the growing ring has room.
class ResultBadge : public QWidget {
    Q_OBJECT
public:
    ResultBadge(const QString& icon, const QColor& tint, bool copied, bool reduceMotion, QWidget* parent = nullptr);

    // A content change on the same card keeps the badge and its played sequence.
    void setAppearance(const QString& icon, const QColor& tint, bool copied);

    bool showsRing() const { return m_copied && !m_reduceMotion; }
    bool ringOut() const { return m_ringOut; }
    bool bounced() const { return m_bounce; }
    // The badge square inside the widget.
    QRectF badgeRect() const;

    static constexpr int side = 38;
    static constexpr int margin = 10;
    static constexpr int ringDelayMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void playCopiedSequence();

    QString m_icon;
    QColor m_tint;
    bool m_copied;
    bool m_reduceMotion;
    bool m_shownOnce = false;
    bool m_ringOut = false;
    bool m_bounce = false;
    double m_ringProgress = 0;   // 0: scale 0.92 at 0.6, 1: scale 1.5 at 0
    double m_symbolScale = 1;
    QVariantAnimation* m_ring;
    QVariantAnimation* m_bounceAnimation;
};
