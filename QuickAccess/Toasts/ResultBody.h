#pragma once

#include "QuickAccess/ToastContent.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class ResultBadge;
class ToastButton;

// The card with a result: the badge, the message and optional detail, and the buttons.
class ResultBody : public QWidget {
    Q_OBJECT
public:
    ResultBody(const ToastContent& content, bool reduceMotion, QWidget* parent = nullptr);

    // Same card, new content: the badge stays (its copied sequence does not replay).
    void setContent(const ToastContent& content);

    ResultBadge* badge() const { return m_badge; }
    const std::vector<ToastButton*>& buttons() const { return m_buttons; }
    // The lines as drawn.
    QStringList messageLines() const;
    QStringList detailLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildButtons();
    void layoutChildren();
    double textWidth() const;

    ToastContent m_content;
    ResultBadge* m_badge;
    std::vector<ToastButton*> m_buttons;
};
