#pragma once

#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/SpacePeekSource.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The content of the peek panel, as large as the display: the scrim with the source's items
// lit, the enlarged image clear of the source's panel and, on the first peeks, the hint line.
// It fades in, grows from 0.98 and steps 8 points away from the source once; new content
// shows at once. A left click anywhere dismisses.
class SpacePeekView : public QWidget {
    Q_OBJECT
public:
    SpacePeekView(const SpacePeekContent& content, std::optional<QString> hint, bool reduceMotion, bool compositor,
                  std::function<void()> onDismiss, QWidget* parent);

    void setContent(const SpacePeekContent& content, std::optional<QString> hint);
    const SpacePeekContent& content() const { return m_content; }
    const std::optional<QString>& hint() const { return m_hint; }
    // Where the image is drawn, in the view's points (once entered).
    QRectF imageRect() const;

    static constexpr double hintChrome = 44;
    static constexpr double hintSpacing = 12;
    static constexpr double imageRadius = 14;
    static constexpr double entranceStep = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SpacePeekContent m_content;
    std::optional<QString> m_hint;
    bool m_compositor;
    std::function<void()> m_onDismiss;
    QVariantAnimation* m_entrance;
    double m_shown = 0; // 0 entering, 1 in place
    bool m_pressed = false;
};
