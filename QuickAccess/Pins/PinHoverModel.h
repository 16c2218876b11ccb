#pragma once

#include <QObject>

// Which of a pin's title-bar buttons the pointer is over; the resize view writes it, the drawn
// content reads it.
class PinHoverModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool overClose() const { return m_close; }
    bool overMinimize() const { return m_minimize; }
    bool overEdit() const { return m_edit; }
    void set(bool close, bool minimize, bool edit)
    {
        if (close == m_close && minimize == m_minimize && edit == m_edit)
            return;
        m_close = close;
        m_minimize = minimize;
        m_edit = edit;
        emit changed();
    }

signals:
    void changed();

private:
    bool m_close = false;
    bool m_minimize = false;
    bool m_edit = false;
};
