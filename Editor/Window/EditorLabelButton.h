#pragma once

#include <QAbstractButton>
#include <QString>

class RingSpinner;

// A labelled button of the action bar: a symbol then its title 5 points after it, or the
// symbol alone in a compact bar. Busy, a small spinner takes the symbol's place.
class EditorLabelButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorLabelButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    // The face: what the copy buttons swap while they confirm.
    void setFace(const QString& symbol, const QString& title);
    bool isIconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly);
    bool isBusy() const { return m_spinner != nullptr; }
    void setBusy(bool busy);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF iconRect() const;
    QFont titleFont() const;

    QString m_symbol;
    bool m_iconOnly = false;
    bool m_hovered = false;
    RingSpinner* m_spinner = nullptr;
};
