#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A button that knows whether the pointer is over it.
class HistoryHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    bool isHovered() const { return m_hovered; }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

// The card's two kinds of button: the accent capsule with a symbol and a title ("Restore"),
// and the small discs that take a tint under the pointer. Both brighten while hovered and dip
// while pressed.
class HistoryPillButton : public HistoryHoverButton {
    Q_OBJECT
public:
    HistoryPillButton(QString symbol, const QString& title, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

class HistoryCircleButton : public HistoryHoverButton {
    Q_OBJECT
public:
    // The symbol is asked at every paint (the Save disc shows whether the file is still there).
    HistoryCircleButton(std::function<QString()> symbol, double symbolSize, QColor hoverTint, QWidget* parent);
    QSize sizeHint() const override;

    static constexpr int diameter = 24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QString()> m_symbol;
    double m_symbolSize;
    QColor m_hoverTint;
};
