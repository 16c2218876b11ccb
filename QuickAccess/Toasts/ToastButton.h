#pragma once

#include "DesignSystem/HoverButton.h"

// A capsule button of the toast; a click runs its action.
class ToastButton : public HoverButton {
    Q_OBJECT
public:
    ToastButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};
