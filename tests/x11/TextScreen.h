#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>

// A light window full of lines of text on the dark desktop, as a settings window or a
// document shows them: most of a 1280 x 800 screen to read.
class TextScreen : public QWidget {
public:
    TextScreen()
    {
        setWindowFlag(Qt::X11BypassWindowManagerHint);
        setGeometry(100, 56, 1080, 688);
        for (int i = 1; i <= 24; ++i)
            m_lines << QStringLiteral("Line %1 of the window: the quick brown fox jumps over the lazy dog").arg(i);
    }

    const QStringList& lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf6, 0xf6, 0xf6));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(QColor(0x1d, 0x1d, 0x1f));
        for (int i = 0; i < m_lines.size(); ++i)
            p.drawText(QPoint(40, 40 + i * 26), m_lines[i]);
    }

private:
    QStringList m_lines;
};
