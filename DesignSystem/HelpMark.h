#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

class QVariantAnimation;

// The question mark beside a setting: a click opens a small popover with the explanation,
// a second click (or a click elsewhere) closes it. The mark turns from the secondary to the
// primary text colour while hovered or open.
class HelpMark : public QAbstractButton {
    Q_OBJECT
public:
    // `size` is the point size of the symbol. `text` is shown as it stands.
    HelpMark(const QString& text, double size, QWidget* parent = nullptr);
    ~HelpMark() override;

    QString explanation() const { return m_text; }
    double symbolSize() const { return m_size; }

    bool isShowing() const { return m_showing; }
    bool isHovering() const { return m_hovering; }

    // The open popover, or null.
    QFrame* popover() const { return m_popover; }

    // Starts as the desktop's setting.
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    // 0 while drawn in the secondary colour, 1 in the primary one; between while it changes.
    double emphasis() const { return m_emphasis; }
    QColor symbolColor() const;

    QSize sizeHint() const override;

    static constexpr int popoverWidth = 290;
    static constexpr int popoverPadding = 16;

signals:
    void showingChanged(bool showing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void openPopover();
    void popoverClosed();
    void updateEmphasis(bool animated);

    QString m_text;
    double m_size;
    bool m_showing = false;
    bool m_hovering = false;
    bool m_reduceMotion;
    double m_emphasis = 0;
    QVariantAnimation* m_emphasisAnimation;
    QPointer<QFrame> m_popover;
};
