#pragma once

#include <QColor>
#include <QPushButton>

// The filled button of a window's main action: white text on the tint in a rounded shape,
// lighter under the pointer, darker while pressed, faded while disabled.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& title, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }

    // The fill for the button's state as it is now.
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 30;
    static constexpr int horizontalPadding = 16;
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_tint;
    bool m_hovering = false;
};
