#pragma once

#include "QuickAccess/ToastContent.h"

#include <QObject>

// What the toast card shows; the controller writes it, the card's views follow its signals.
class ToastModel : public QObject {
    Q_OBJECT
public:
    explicit ToastModel(ToastContent content = {}, QObject* parent = nullptr)
        : QObject(parent), m_content(std::move(content))
    {
    }

    const ToastContent& content() const { return m_content; }
    void setContent(ToastContent content)
    {
        m_content = std::move(content);
        emit contentChanged();
    }

    // The pointer is over the card: the close button shows.
    bool pointerInside() const { return m_pointerInside; }
    void setPointerInside(bool inside)
    {
        if (inside == m_pointerInside)
            return;
        m_pointerInside = inside;
        emit pointerInsideChanged(inside);
    }

signals:
    void contentChanged();
    void pointerInsideChanged(bool inside);

private:
    ToastContent m_content;
    bool m_pointerInside = false;
};
