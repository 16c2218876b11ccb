#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

// A drawing of where Morvex lives: a strip of panel icons with Morvex's own first, glowing,
// an arrow pointing from it to where the panel's tray is on the screen, and Morvex's tray menu
// opening from it away from that edge, with the items as Morvex builds them (symbol, title,
// chord). With the tray at the top the arrow points up and the menu drops below the strip;
// at the bottom the arrow points down and the menu rises above it. Hidden from accessibility:
// the page says it in words.
class TrayPicture : public QWidget {
    Q_OBJECT
public:
    struct MenuItem {
        QString title; // empty for a separator
        QString symbol;
        QString shortcut; // as the desktop writes it; may be empty
        bool enabled = true;
        bool isSeparator() const { return title.isEmpty(); }
    };

    // `trayEdge`: the screen edge the tray is on, Qt::TopEdge or Qt::BottomEdge.
    explicit TrayPicture(QList<MenuItem> items, Qt::Edge trayEdge = Qt::TopEdge, QWidget* parent = nullptr);

    const QList<MenuItem>& items() const { return m_items; }
    Qt::Edge trayEdge() const { return m_edge; }
    // The symbol of the arrow: "arrow.up" or "arrow.down".
    QString arrowSymbol() const;

    // Where the parts lie in the widget.
    struct Layout {
        QRectF arrow;
        QRectF strip;
        QRectF icon; // Morvex's mark in the strip, with its circle
        QRectF menu;
        QSizeF size;
    };
    Layout layout() const;

    QSize sizeHint() const override;

    static inline const QString clockText = QStringLiteral("Tue 9:41");
    static constexpr double rowHeight = 22;
    static constexpr double separatorHeight = 9;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintStrip(QPainter& painter, const Layout& l) const;
    void paintMenu(QPainter& painter, const Layout& l) const;
    double menuWidth() const;
    double menuHeight() const;

    QList<MenuItem> m_items;
    Qt::Edge m_edge;
};
